// The real programs some tests take as their judge (a browser for a web page,
// a FidoNet tosser for messages, later a package checker, a feed parser,
// archivers), found in PATH.
//
// Where one is missing the test cannot judge. On a developer's machine it is
// then skipped with a word on how to install the program; in CI (the CI
// variable set and not empty, as for warnings as errors) it fails instead: a
// CI run that skipped a judge would pass without the check it claims.
// Every such test finds its program here, so that the rule holds for all.
#ifndef TESSARON_TESTS_SUPPORT_JUDGE_PROGRAM_H_
#define TESSARON_TESTS_SUPPORT_JUDGE_PROGRAM_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace tessaron::testing_support {

// The path of the first of `names` found executable in PATH, or "" when
// none is there.
std::string FindProgram(std::initializer_list<std::string_view> names);

// True when the tests run in CI.
bool InContinuousIntegration();

// The path of the program, or "" after marking the running test skipped (a
// developer's machine) or failed (CI); the test then returns at once:
//   const std::string crashmail = JudgeProgram({"crashmail"}, "crashmail");
//   if (crashmail.empty()) return;
// `package` is the Debian package that brings the program.
std::string JudgeProgram(std::initializer_list<std::string_view> names, std::string_view package);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_JUDGE_PROGRAM_H_
