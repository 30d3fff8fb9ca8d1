#include "archive/archive_member.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "archive/archive_input.h"
#include "base/compare.h"

namespace tessaron {

namespace {

// libarchive says that no format matched with its errno of file-format errors:
// EFTYPE where the system has one, else EILSEQ.
#ifdef EFTYPE
constexpr int kFileFormatError = EFTYPE;
#else
constexpr int kFileFormatError = EILSEQ;
#endif

struct FreeArchive {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchiveHandle = std::unique_ptr<struct archive, FreeArchive>;

using EnableFilter = int (*)(struct archive*);

// The decompression filters libarchive runs itself. A filter that libarchive
// was built without falls back to an outside program (bzip2, lz4, ...) and says
// so with ARCHIVE_WARN: a file of a board must never start a program, so such
// a filter is left out. Found once, on a handle of its own.
const std::vector<EnableFilter>& BuiltInFilters() {
  static const std::vector<EnableFilter> filters = [] {
    std::vector<EnableFilter> builtIn;
    for (const EnableFilter enable :
         {archive_read_support_filter_gzip, archive_read_support_filter_bzip2,
          archive_read_support_filter_xz, archive_read_support_filter_lzma,
          archive_read_support_filter_lzip, archive_read_support_filter_zstd,
          archive_read_support_filter_lz4, archive_read_support_filter_compress}) {
      const ArchiveHandle probe(archive_read_new());
      if (probe && enable(probe.get()) == ARCHIVE_OK) builtIn.push_back(enable);
    }
    return builtIn;
  }();
  return filters;
}

// True when passing over an entry means unpacking it: under a compression
// filter (libarchive counts the plain client as one filter), and in the
// formats whose entries share one packed stream.
bool PassingOverUnpacks(struct archive* a) {
  if (archive_filter_count(a) > 1) return true;
  switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_7ZIP:
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
    case ARCHIVE_FORMAT_CAB:
      return true;
    default:
      return false;
  }
}

// The entry's name without leading "./", or none when it has none libarchive
// could give.
std::optional<std::string_view> EntryName(struct archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  if (!name) name = archive_entry_pathname_utf8(entry);
  if (!name) return std::nullopt;
  std::string_view view(name);
  while (view.starts_with("./")) view.remove_prefix(2);
  return view;
}

ArchiveMember WithStatus(MemberStatus status, std::string reason = {}) {
  ArchiveMember result;
  result.status = status;
  result.reason = std::move(reason);
  return result;
}

// A bound as the reasons name it: "16 MiB", "64 KiB" or "100 bytes".
std::string Amount(uint64_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// One search through one archive.
class MemberSearch {
 public:
  MemberSearch(struct archive* a, const ArchiveInput& source,
               const std::vector<std::string_view>& names, const ArchiveLimits& limits)
      : a_(a), source_(source), names_(names), limits_(limits), bestRank_(names.size()) {}

  ArchiveMember Run() {
    struct archive_entry* entry = nullptr;
    while (true) {
      const int status = archive_read_next_header(a_, &entry);
      if (status == ARCHIVE_EOF) break;
      if (status < ARCHIVE_WARN) return Failed("");
      if (++entries_ > limits_.maxEntries) {
        return WithStatus(MemberStatus::kUnreadable,
                          "more than " + std::to_string(limits_.maxEntries) + " entries");
      }
      if (std::optional<ArchiveMember> done = Entry(entry)) return *std::move(done);
    }
    if (best_.status == MemberStatus::kFound) return best_;
    return WithStatus(MemberStatus::kAbsent, passedOver_);
  }

  // libarchive's reason, or the bound that made the read fail.
  ArchiveMember Failed(const std::string& what) const {
    if (source_.overRead) {
      return WithStatus(MemberStatus::kUnreadable, "more than " + Amount(limits_.maxRead) + " to read");
    }
    const char* text = archive_error_string(a_);
    return WithStatus(MemberStatus::kUnreadable, what + (text && *text ? text : "damaged"));
  }

 private:
  // Looks at one entry; a result when the search ends with it.
  std::optional<ArchiveMember> Entry(struct archive_entry* entry) {
    const std::optional<std::string_view> name = EntryName(entry);
    size_t rank = names_.size();
    for (size_t i = 0; name && i < names_.size(); ++i) {
      if (EqualText(*name, names_[i])) rank = i;
    }
    // Links and folders are never a member, whatever their name.
    const bool regular = archive_entry_filetype(entry) == AE_IFREG &&
                         archive_entry_hardlink(entry) == nullptr &&
                         archive_entry_symlink(entry) == nullptr;
    const bool declared = archive_entry_size_is_set(entry) != 0;
    const uint64_t size = declared ? static_cast<uint64_t>(archive_entry_size(entry)) : 0;
    uint64_t left = size;  // what the next header passes over
    if (rank < bestRank_ && regular) {
      const std::string member(*name);
      if (archive_entry_is_data_encrypted(entry) > 0) {
        return WithStatus(MemberStatus::kUnreadable, member + " is encrypted");
      }
      const std::string tooLarge = member + " larger than " + Amount(limits_.maxMember);
      if (declared && size > limits_.maxMember) {
        passedOver_ = tooLarge;
      } else {
        // Read in chunks up to one byte past the bound (which tells a member
        // that is too large), into a text that grows only as far as needed.
        std::string text;
        char chunk[4096];
        la_ssize_t n = 0;
        while (text.size() <= limits_.maxMember &&
               (n = archive_read_data(a_, chunk, std::min(sizeof chunk, limits_.maxMember + 1 - text.size()))) > 0) {
          text.append(chunk, static_cast<size_t>(n));
        }
        const size_t got = text.size();
        if (n < 0) return Failed(member + ": ");
        if (got <= limits_.maxMember) {
          best_.status = MemberStatus::kFound;
          best_.name = member;
          best_.text = std::move(text);
          bestRank_ = rank;
          if (rank == 0) return best_;
          return std::nullopt;  // read to its end: nothing left to pass over
        }
        passedOver_ = tooLarge;
        if (!declared) {
          // Its rest has no known size, so passing it over has no bound.
          if (best_.status == MemberStatus::kFound) return best_;
          return WithStatus(MemberStatus::kAbsent, passedOver_);
        }
        left = size - std::min<uint64_t>(size, got);
      }
    }
    // Passing over a file: where that means unpacking it, its unpacked size
    // counts against the bound, and a file of unknown size ends the search.
    if (regular && (PassingOverUnpacks(a_) || !declared)) {
      if (!declared) return WithStatus(MemberStatus::kUnreadable, "an entry of unknown size");
      unpacked_ += left;
      if (unpacked_ > limits_.maxUnpacked) {
        return WithStatus(MemberStatus::kUnreadable,
                          "more than " + Amount(limits_.maxUnpacked) + " to unpack");
      }
    }
    return std::nullopt;
  }

  struct archive* a_;
  const ArchiveInput& source_;
  const std::vector<std::string_view>& names_;
  const ArchiveLimits& limits_;
  ArchiveMember best_;  // a later name found first, kept while the search goes on
  size_t bestRank_;
  std::string passedOver_;  // a member too large to use
  uint64_t unpacked_ = 0;
  size_t entries_ = 0;
};

// Reads the archive through `a`, whose readers are set; none when none of
// them knows the content.
std::optional<ArchiveMember> Open(struct archive* a, ArchiveInput& source,
                                  const std::vector<std::string_view>& names,
                                  const ArchiveLimits& limits) {
  ReadThrough(a, &source);
  MemberSearch search(a, source, names, limits);
  if (archive_read_open1(a) != ARCHIVE_OK) {
    // No reader matched the first bytes.
    if (!source.overRead && archive_errno(a) == kFileFormatError) return std::nullopt;
    return search.Failed("");
  }
  return search.Run();
}

// While libarchive converts the DOS times of an archive's entries (mktime),
// the C library looks at /etc/localtime again for every conversion unless TZ
// is set; on a board of thousands of archives that was a fifth of the work.
// For the read, an unset TZ is set to the very zone the system uses, and
// unset again afterwards.
class SystemZoneForTheRead {
 public:
  SystemZoneForTheRead() : set_(std::getenv("TZ") == nullptr) {
    if (set_) setenv("TZ", ":/etc/localtime", 1);
  }
  ~SystemZoneForTheRead() {
    if (set_) unsetenv("TZ");
  }
  SystemZoneForTheRead(const SystemZoneForTheRead&) = delete;
  SystemZoneForTheRead& operator=(const SystemZoneForTheRead&) = delete;

 private:
  const bool set_;
};

}  // namespace

ArchiveMember ReadArchiveMember(FileSystem& files, std::string_view path,
                                const std::vector<std::string_view>& names,
                                const ArchiveLimits& limits) {
  const SystemZoneForTheRead zone;
  auto source = std::make_unique<ArchiveInput>();
  source->file = files.OpenForReading(path);
  if (!source->file) return WithStatus(MemberStatus::kUnreadable, "cannot be opened");
  source->seekable = source->file->Seek(0, SEEK_CUR) == 0;
  if (source->seekable) source->size = source->file->Size();
  source->maxRead = limits.maxRead;

  // Most archives of a board are ZIP files, and telling one needs only the ZIP
  // reader: it is asked alone first, and every reader (and filter) only when
  // it does not know the content. A source that cannot go back to its start
  // gets every reader at once.
  if (source->seekable) {
    const ArchiveHandle zipOnly(archive_read_new());
    if (!zipOnly) return WithStatus(MemberStatus::kUnreadable, "out of memory");
    archive_read_support_format_zip(zipOnly.get());
    if (std::optional<ArchiveMember> member = Open(zipOnly.get(), *source, names, limits)) {
      return *std::move(member);
    }
    source->position = 0;
  }
  const ArchiveHandle every(archive_read_new());
  if (!every) return WithStatus(MemberStatus::kUnreadable, "out of memory");
  for (const EnableFilter enable : BuiltInFilters()) enable(every.get());
  for (const EnableFilter enable :
       {archive_read_support_format_7zip, archive_read_support_format_ar,
        archive_read_support_format_cab, archive_read_support_format_cpio,
        archive_read_support_format_iso9660, archive_read_support_format_lha,
        archive_read_support_format_rar, archive_read_support_format_rar5,
        archive_read_support_format_tar, archive_read_support_format_warc,
        archive_read_support_format_xar, archive_read_support_format_zip}) {
    enable(every.get());
  }
  return Open(every.get(), *source, names, limits).value_or(WithStatus(MemberStatus::kNotArchive));
}

}  // namespace tessaron
