// The command processor that runs command lines of list templates.
//
// It is the program named by COMSPEC when that is set, otherwise /bin/sh. A
// command line runs as that program with the two arguments "-c" and the command
// text (the text reaches it as one argument, no further quoting), inheriting the
// environment and the current directory; the run waits for it to end.
#ifndef TESSARON_PLATFORM_COMMAND_PROCESSOR_H_
#define TESSARON_PLATFORM_COMMAND_PROCESSOR_H_

#include <string>

namespace tessaron {

class CommandProcessor {
 public:
  virtual ~CommandProcessor() = default;
  // Finds the command processor's path; on failure returns an errno value.
  virtual int Locate(std::string* program) = 0;
  // Runs `program -c text` and waits for it; 0 once it has ended (whatever its
  // exit code), or the errno value of a failed start.
  virtual int Execute(const std::string& program, const std::string& text) = 0;
};

class SystemCommandProcessor : public CommandProcessor {
 public:
  int Locate(std::string* program) override;
  int Execute(const std::string& program, const std::string& text) override;
};

}  // namespace tessaron

#endif  // TESSARON_PLATFORM_COMMAND_PROCESSOR_H_
