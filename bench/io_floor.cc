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
//   write   SIZE PATH     create or truncate PATH and write SIZE bytes (a log)
//   sync    SIZE PATH     the same, then flush it to the disk
//   publish SIZE PATH     write SIZE bytes under a temporary name in PATH's
//                         folder and rename it to PATH (a list: the old one
//                         stays whole until the new one is complete)
//   create  SIZE PATH     the same with a flush before the rename, never over
//                         an existing file (a reply of the robot)
//   replace SIZE PATH BACKUP
//                         write SIZE bytes under a temporary name and flush
//                         them, give the old PATH a second name and rename
//                         that over BACKUP, rename the new file to PATH and
//                         flush the folder (the pool, a rewritten catalog)
//   append  SIZE PATH     append SIZE bytes to PATH and flush them (lines
//                         added to a catalog)
//   update  SIZE PATH     write SIZE bytes over the start of an existing file,
//                         no flush (a message marked as received)
//   move    FROM TO       rename a file into another folder (a moved file)
//   unlink  PATH          delete a file
//   rename  FROM TO       rename a file
// The manifests come from make_board (the inputs) and from run-benchmarks
// (the outputs and deletions it saw a job make). Any failing operation ends
// the run with exit code 1, so a floor never silently does less than the job.
// IO_FLOOR_VERBOSE set in the environment prints what was done, flushes
// included, on the standard error.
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
unsigned long g_flushCount = 0;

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

void Flush(int fd, const std::string& path) {
  if (fsync(fd) != 0) Fail("fsync " + path);
  ++g_flushCount;
}

void WriteBytes(int fd, const std::string& path, unsigned long long size) {
  // Whatever the buffer holds is written: the bytes' values cost nothing.
  while (size > 0) {
    const size_t piece = size < sizeof g_buffer ? static_cast<size_t>(size) : sizeof g_buffer;
    const ssize_t put = write(fd, g_buffer, piece);
    if (put <= 0) Fail("write " + path);
    size -= static_cast<unsigned long long>(put);
    g_bytesWritten += static_cast<unsigned long long>(put);
  }
}

void WriteFile(const std::string& path, unsigned long long size, int flags, bool flush) {
  const int fd = open(path.c_str(), O_WRONLY | flags, 0644);
  if (fd < 0) Fail("open " + path);
  WriteBytes(fd, path, size);
  if (flush) Flush(fd, path);
  if (close(fd) != 0) Fail("close " + path);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A hidden name beside `path`, as the jobs use for what they replace.
std::string TemporaryBeside(const std::string& path, const char* mark) {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, nameStart) + "." + path.substr(nameStart) + mark;
}

// Writes the new content under a temporary name (flushed when asked) and
// renames it to `path`; `replacing` allows an existing file there.
void WriteAndRename(const std::string& path, unsigned long long size, bool flush, bool replacing) {
  const std::string temporary = TemporaryBeside(path, ".floor.tmp");
  WriteFile(temporary, size, O_CREAT | O_TRUNC, flush);
  const unsigned int how = replacing ? 0 : RENAME_NOREPLACE;
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), how) != 0) {
    Fail("rename " + temporary);
  }
}

void SyncFolder(const std::string& path) {
  const std::string folder = FolderOf(path);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) Fail("open folder " + folder);
  Flush(fd, folder);
  close(fd);
}

// The crash-safe replacement: the complete new content on the disk first,
// then the old content as the backup, the new one under the name, the folder
// flushed once.
void ReplaceFile(const std::string& path, unsigned long long size, const std::string& backup) {
  const std::string temporary = TemporaryBeside(path, ".floor.tmp");
  WriteFile(temporary, size, O_CREAT | O_TRUNC, true);
  const std::string staged = TemporaryBeside(backup, ".floor.tmp");
  if (link(path.c_str(), staged.c_str()) != 0) Fail("link " + path);
  if (rename(staged.c_str(), backup.c_str()) != 0) Fail("rename " + staged);
  if (rename(temporary.c_str(), path.c_str()) != 0) Fail("rename " + temporary);
  SyncFolder(path);
}

void UpdateFile(const std::string& path, unsigned long long size) {
  WriteFile(path, size, 0, false);  // no O_TRUNC: the rest of the file stays
}

unsigned long long Size(const std::string& text) { return std::strtoull(text.c_str(), nullptr, 10); }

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
      WriteFile(f[2], Size(f[1]), O_CREAT | O_TRUNC, op == "sync");
    } else if ((op == "publish" || op == "create") && f.size() == 3) {
      WriteAndRename(f[2], Size(f[1]), op == "create", op == "publish");
    } else if (op == "replace" && f.size() == 4) {
      ReplaceFile(f[2], Size(f[1]), f[3]);
    } else if (op == "append" && f.size() == 3) {
      WriteFile(f[2], Size(f[1]), O_APPEND, true);
    } else if (op == "update" && f.size() == 3) {
      UpdateFile(f[2], Size(f[1]));
    } else if ((op == "rename" || op == "move") && f.size() == 3) {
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
    std::fprintf(stderr,
                 "io_floor: %llu bytes read, %lu status queries, %llu bytes written, %lu flushes\n",
                 g_bytesRead, g_statCount, g_bytesWritten, g_flushCount);
  }
  return 0;
}
