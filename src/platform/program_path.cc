#include "platform/program_path.h"

#include <unistd.h>

#include <vector>

namespace tessaron {

std::string ProgramPath() {
  std::vector<char> buffer(4096);
  while (true) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<size_t>(length));
    }
    buffer.resize(buffer.size() * 2);  // a path longer than the buffer was cut: again
  }
}

}  // namespace tessaron
