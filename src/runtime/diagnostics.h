// Places in the files a sysop writes, and the problems found at them.
//
// A place is a file and a line of it; line 0 stands for the file as a whole
// (a default that no line sets). Problems are written "FILE:LINE: text", as
// compilers write theirs, so that editors and grep lead to the line. The run
// writes them on the console as it meets them (ConsoleDiagnostics); CHECK
// gathers them and writes them in the order of their places
// (GatheredDiagnostics). After a failure the run writes the place that named
// what failed, and why it failed, to the log (LogWhere).
#ifndef TESSARON_RUNTIME_DIAGNOSTICS_H_
#define TESSARON_RUNTIME_DIAGNOSTICS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tessaron {

struct LinePlace {
  std::string_view file;
  unsigned line = 0;
};

// "FILE:LINE", or "FILE" for line 0.
std::string PlaceText(const LinePlace& place);

// Receives the problems found in the configuration and in what it names.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  // `text` says what is wrong and what was looked for.
  virtual void Report(const LinePlace& place, std::string_view text) = 0;
};

// Writes every problem at once as a console line "FILE:LINE: text".
class ConsoleDiagnostics : public Diagnostics {
 public:
  void Report(const LinePlace& place, std::string_view text) override;
};

// Keeps the problems; the same problem at the same place is kept once (a
// setting inherited by several sections is one line of the file).
class GatheredDiagnostics : public Diagnostics {
 public:
  struct Problem {
    std::string file;
    unsigned line = 0;
    std::string text;
  };
  void Report(const LinePlace& place, std::string_view text) override;
  size_t count() const { return problems_.size(); }
  const std::vector<Problem>& problems() const { return problems_; }
  // Writes them as console lines "FILE:LINE: text", by file and line, those
  // of one line in the order they were found.
  void WriteSorted() const;

 private:
  std::vector<Problem> problems_;
  std::unordered_set<std::string> seen_;  // file, line and text of each, for the check above
};

// Writes to the log, at `level`, where the subject of a failure was named and
// why it failed: "FILE:LINE: subject: reason" (the reason left out when it is
// empty). It follows the defined message that says what failed. Nothing is
// written for a place without a file (settings not read from a file).
void LogWhere(int level, const LinePlace& place, std::string_view subject, std::string_view reason);

}  // namespace tessaron

#endif  // TESSARON_RUNTIME_DIAGNOSTICS_H_
