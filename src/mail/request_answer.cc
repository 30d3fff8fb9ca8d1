// Running the command lines of one request: quoting each, dispatching it to
// its handler, and the bounds of one request (robot_run.h): at most
// kMaxCommandsPerRequest command lines, no line after three wrong passwords,
// none at all from an address that gave too many in the run.
#include "base/compare.h"
#include "mail/catalog_commands.h"
#include "mail/command_words.h"
#include "mail/reply_text.h"
#include "mail/request_scan.h"
#include "mail/robot_run.h"
#include "runtime/console.h"
#include "runtime/run_log.h"

namespace tessaron {

namespace {

// What a request has met so far.
struct RequestState {
  bool passwordGiven = false;
  unsigned commands = 0;
  unsigned wrongPasswords = 0;
  bool stopped = false;  // no further line of the request runs
};

// Runs one command line (its first character is not white space), the
// request's line number `index`.
void RunCommandLine(const SectionRecord& section, const AreaTable& areas, const NetAddress& sender,
                    std::string_view line, uint32_t index, RequestState& state, ReplyText& reply,
                    FileSystem& files, PoolCache& pool, RobotRun& run,
                    RequestCommands& commands) {
  // Deviation (safety): at most kMaxCommandsPerRequest command lines run; one
  // message of thousands of searches held the run and its locks for minutes.
  if (++state.commands > kMaxCommandsPerRequest) {
    reply.Append("Error: More than 50 commands, the rest was not run\r");
    state.stopped = true;
    return;
  }
  const char letter = static_cast<char>(UpperCase(static_cast<unsigned char>(line[0])));
  // Deviation (safety): a P line is quoted as its letter alone, so that no
  // spelling of it (P:Secret, Password=Secret) repeats the password.
  const std::string_view quoted = letter == 'P' ? line.substr(0, 1) : line;
  reply.AppendLine("\r    " + std::string(quoted));

  const std::string address = AddressText(sender);
  int done = 0;
  switch (letter) {
    case 'D':
    case 'M':
      // Deviation (safety): every D and M is logged with the sender's address.
      if (!state.passwordGiven) {
        reply.Append("Error: Need password\r");
        Log(1, "Command from %s refused, no password: %s", address.c_str(),
            std::string(line).c_str());
        return;
      }
      if (const std::optional<bool> recorded = commands.Recorded(index)) {
        done = *recorded ? 1 : 0;  // done by an earlier run, never twice
      } else {
        CommandLog log = commands.LogFor(index);
        done = letter == 'D' ? DescribeFile(section, line, areas, reply, files, log)
                             : MoveAreaFile(section, line, areas, reply, files, log,
                                            run.boardFiles());
        if (log.deferred()) {
          commands.Defer();
          return;
        }
      }
      Log(1, "Command from %s %s: %s", address.c_str(),
          done == kCommandPartlyDone ? "partly done" : done ? "done" : "failed",
          std::string(line).c_str());
      if (done == kCommandPartlyDone) return;  // the handler said what happened
      break;
    case 'F':
      done = FindInPool(section, line, reply, files, pool);
      break;
    case 'H':
      done = SendHelp(section, reply, files);
      break;
    case 'P':
      done = CheckPassword(section, line, sender, reply);
      // Deviation (safety): every password given is logged with the sender's
      // address (never the password); three wrong ones end the request, ten
      // from one address end that address's requests for the run.
      if (done) {
        state.passwordGiven = true;
        Log(1, "Password accepted from %s", address.c_str());
        break;
      }
      Log(1, "Wrong password from %s", address.c_str());
      reply.Append("Error: Command failed\r");
      if (run.CountWrongPassword(sender)) {
        Console("Too many wrong passwords from %s, its requests are not run\n", address.c_str());
        Log(1, "Too many wrong passwords from %s, its requests are not run", address.c_str());
        reply.Append("Error: Too many wrong passwords from your address, the rest was not run\r");
        state.stopped = true;
      } else if (++state.wrongPasswords >= kMaxWrongPasswordsPerRequest) {
        reply.Append("Error: Three wrong passwords, the rest was not run\r");
        state.stopped = true;
      }
      return;
    case 'S':
      done = SearchPool(section, line, reply, files, pool);
      break;
    default:
      reply.Append("Error: Command unknown\r");
      return;
  }
  if (!done) reply.Append("Error: Command failed\r");
}

}  // namespace

std::optional<std::string> AnswerRequest(const SectionRecord& section, const AreaTable& areas,
                                         const NetAddress& sender, std::string_view text,
                                         FileSystem& files, PoolCache& pool, RobotRun& run,
                                         RequestCommands& commands) {
  ReplyText reply;
  if (run.LockedOut(sender)) {
    Log(1, "Request from %s not run: too many wrong passwords", AddressText(sender).c_str());
    reply.Append("Error: Too many wrong passwords from your address, nothing was run\r");
    return reply.text();
  }
  RequestState state;
  uint32_t index = 0;
  size_t pos = 0;
  while (pos < text.size() && !state.stopped) {
    // Lines end at every CR and LF; a run of them is one cut.
    pos = text.find_first_not_of("\r\n", pos);
    if (pos == std::string_view::npos) break;
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if (line == "---") break;  // the tear line ends the commands
    if (IsWhiteSpace(static_cast<unsigned char>(line[0]))) continue;
    RunCommandLine(section, areas, sender, line, index++, state, reply, files, pool, run,
                   commands);
    if (commands.deferred()) return std::nullopt;
  }
  return reply.text();
}

}  // namespace tessaron
