/*
 * Formats FidoNet addresses and keeps one run's wrong-password counts per address and its time
 * limit.
 */
#include "mail/robot_run.h"

#include <cstdio>

namespace tessaron {

std::string AddressText(const NetAddress& address) {
  char text[32];
  // Point 0 is left out: 2:240/5, but 2:240/5.1.
  if (address.point == 0) {
    std::snprintf(text, sizeof text, "%u:%u/%u", address.zone, address.net, address.node);
  } else {
    std::snprintf(text, sizeof text, "%u:%u/%u.%u", address.zone, address.net, address.node,
                  address.point);
  }
  return text;
}

bool RobotRun::CountWrongPassword(const NetAddress& address) {
  // Counts keep rising past the limit, so every later wrong password also returns true.
  return ++wrongPasswords_[Key(address)] >= kMaxWrongPasswordsPerAddress;
}

bool RobotRun::LockedOut(const NetAddress& address) const {
  const auto found = wrongPasswords_.find(Key(address));
  return found != wrongPasswords_.end() && found->second >= kMaxWrongPasswordsPerAddress;
}

bool RobotRun::TimeIsUp(std::time_t now, int minutes) {
  // Once set, timeUp_ stays set; with minutes 10 it sets after 600 seconds.
  if (!timeUp_ && minutes > 0 && now - started_ >= std::time_t{minutes} * 60) timeUp_ = true;
  return timeUp_;
}

}  // namespace tessaron
