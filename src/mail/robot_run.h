// What the mail robot keeps for a whole run, across its MailScan sections,
// and the limits that keep a run bounded and the passwords from being
// guessed. A hostile sender can write any number of requests with any number
// of lines; what one of them can make the robot do is bounded here.
#ifndef TESSARON_MAIL_ROBOT_RUN_H_
#define TESSARON_MAIL_ROBOT_RUN_H_

#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>

#include "base/net_address.h"
#include "mail/move_rules.h"
#include "mail/reply.h"

namespace tessaron {

// At most so many command lines of one request are run; the rest are answered
// with one line.
constexpr unsigned kMaxCommandsPerRequest = 50;
// After so many wrong passwords in one request its other lines are not run.
constexpr unsigned kMaxWrongPasswordsPerRequest = 3;
// After so many wrong passwords from one address in one run, no command of a
// request from that address runs for the rest of the run. An address can be
// forged, so this can hold back its owner for one night.
constexpr unsigned kMaxWrongPasswordsPerAddress = 10;
// The robot's time in a run, in minutes, unless MailTime says otherwise.
constexpr int kDefaultMailMinutes = 10;

// The address as FidoNet writes it: zone:net/node, and .point when not 0.
std::string AddressText(const NetAddress& address);

class RobotRun {
 public:
  explicit RobotRun(std::time_t started) : started_(started) {}

  // The MSGID serials of the run's replies.
  ReplySerials& serials() { return serials_; }
  // The files the board runs on, which M never moves.
  ProtectedFiles& boardFiles() { return boardFiles_; }

  // Counts a wrong password from `address`; true when the address has now
  // reached the limit of the run.
  bool CountWrongPassword(const NetAddress& address);
  // True when requests from `address` run no command for the rest of the run.
  bool LockedOut(const NetAddress& address) const;

  // True once `minutes` (MailTime; below 1: no limit) have passed since the
  // robot started; from then on no further request is taken in this run.
  bool TimeIsUp(std::time_t now, int minutes);
  // True when TimeIsUp said so before (its console and log lines are written once).
  bool timeUp() const { return timeUp_; }

 private:
  static uint64_t Key(const NetAddress& a) {
    return uint64_t{a.zone} << 48 | uint64_t{a.net} << 32 | uint64_t{a.node} << 16 | a.point;
  }

  std::time_t started_;
  bool timeUp_ = false;
  ReplySerials serials_;
  ProtectedFiles boardFiles_;
  std::unordered_map<uint64_t, unsigned> wrongPasswords_;
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_ROBOT_RUN_H_
