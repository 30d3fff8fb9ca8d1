/*
 * Reads the system time with time() and converts it to local time with localtime_r.
 */
#include "platform/clock.h"

namespace tessaron {

std::time_t SystemClock::Now() { return std::time(nullptr); }

std::tm LocalTime(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

}  // namespace tessaron
