// The input/output floor of a job: the same reads, status queries and writes
// that the job has to make, and nothing else.
//
//   io_floor MANIFEST...
//
// Run in the board folder. Each manifest line is one operation, fields
// separated by tabs, paths relative to the current directory:
//   read    PATH          read the whole file in 64 KB pieces
//   stat    PATH          query the status of one file
//   scan    DIR           enumerate a directory and query the status of every
//                         regular, not hidden file in it
//   write   SIZE PATH     create or truncate PATH and write SIZE bytes
//   sync    SIZE PATH     the same, then flush it to the disk (a file copy)
//   unlink  PATH          delete a file
//   rename  FROM TO       rename a file (a backup made of an old pool or catalog)
// The manifests come from make_board (the inputs) and from run-benchmarks
// (the outputs and deletions it saw a job make). Any failing operation ends
// the run with exit code 1, so a floor never silently does less than the job.
//
// This is a measuring tool, not part of Tessaron: it calls the POSIX services
// directly on purpose, without the platform layer, to be the cheapest way of
// doing the work.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

char g_buffer[65536];
unsigned long long g_bytesRead = 0;
unsigned long long g_bytesWritten = 0;
unsigned long g_statCount = 0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "io_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("open " + path);
  for (;;) {
    const ssize_t got = read(fd, g_buffer, sizeof g_buffer);
    if (got < 0) Fail("read " + path);
    if (got == 0) break;
    g_bytesRead += static_cast<unsigned long long>(got);
  }
  close(fd);
}

void StatFile(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) Fail("stat " + path);
  ++g_statCount;
}

void ScanFolder(const std::string& path) {
  DIR* folder = opendir(path.c_str());
  if (folder == nullptr) Fail("opendir " + path);
  const int fd = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    struct stat status;
    if (fstatat(fd, entry->d_name, &status, 0) != 0) continue;
    ++g_statCount;
  }
  closedir(folder);
}

void WriteFile(const std::string& path, unsigned long long size, bool flush) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("create " + path);
  std::memset(g_buffer, ' ', sizeof g_buffer);
  while (size > 0) {
    const size_t piece = size < sizeof g_buffer ? static_cast<size_t>(size) : sizeof g_buffer;
    const ssize_t put = write(fd, g_buffer, piece);
    if (put <= 0) Fail("write " + path);
    size -= static_cast<unsigned long long>(put);
    g_bytesWritten += static_cast<unsigned long long>(put);
  }
  if (flush && fsync(fd) != 0) Fail("fsync " + path);
  if (close(fd) != 0) Fail("close " + path);
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

void RunManifest(const char* name) {
  FILE* manifest = std::fopen(name, "r");
  if (manifest == nullptr) Fail(std::string("open manifest ") + name);
  char text[4096];
  std::vector<std::string> lines;
  // The manifest is read completely first, so its own reading is not mixed
  // into the measured operations' order.
  while (std::fgets(text, sizeof text, manifest) != nullptr) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  std::fclose(manifest);
  for (const std::string& line : lines) {
    const std::vector<std::string> f = SplitTabs(line);
    const std::string& op = f[0];
    if (op == "read" && f.size() == 2) {
      ReadFile(f[1]);
    } else if (op == "stat" && f.size() == 2) {
      StatFile(f[1]);
    } else if (op == "scan" && f.size() == 2) {
      ScanFolder(f[1]);
    } else if ((op == "write" || op == "sync") && f.size() == 3) {
      WriteFile(f[2], std::strtoull(f[1].c_str(), nullptr, 10), op == "sync");
    } else if (op == "rename" && f.size() == 3) {
      if (rename(f[1].c_str(), f[2].c_str()) != 0) Fail("rename " + f[1]);
    } else if (op == "unlink" && f.size() == 2) {
      if (unlink(f[1].c_str()) != 0) Fail("unlink " + f[1]);
    } else {
      errno = EINVAL;
      Fail(std::string(name) + ": bad line '" + line + "'");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: io_floor MANIFEST...\n");
    return 2;
  }
  for (int i = 1; i < argc; ++i) RunManifest(argv[i]);
  if (std::getenv("IO_FLOOR_VERBOSE") != nullptr) {
    std::fprintf(stderr, "io_floor: %llu bytes read, %lu status queries, %llu bytes written\n",
                 g_bytesRead, g_statCount, g_bytesWritten);
  }
  return 0;
}
