// The local clock. Code that needs the time asks a Clock, so tests can fix it.
#ifndef TESSARON_PLATFORM_CLOCK_H_
#define TESSARON_PLATFORM_CLOCK_H_

#include <ctime>

namespace tessaron {

class Clock {
 public:
  virtual ~Clock() = default;
  // Calendar time in seconds since 1970-01-01.
  virtual std::time_t Now() = 0;
};

// The system clock.
class SystemClock : public Clock {
 public:
  std::time_t Now() override;
};

// A clock that stands still at a given moment (tests).
class FixedClock : public Clock {
 public:
  explicit FixedClock(std::time_t now) : now_(now) {}
  std::time_t Now() override { return now_; }
  void Set(std::time_t now) { now_ = now; }

 private:
  std::time_t now_;
};

// Local time of a calendar time (localtime_r).
std::tm LocalTime(std::time_t t);

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_CLOCK_H_
