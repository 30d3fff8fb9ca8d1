#include "msgbase/message_bases.h"

#include "base/text_helpers.h"
#include "msgbase/jam/jam_base.h"
#include "msgbase/squish/squish_base.h"
#include "msgbase/stored/stored_message.h"

namespace tessaron {

namespace {

// What a format's open function gets: the library's settings, and where to
// say why an area could not be opened.
struct FormatOpening {
  FileSystem& files;
  const LibraryStartup& startup;
  const BaseLockWait& wait;
  Clock& clock;
  std::string* failure;
};

using OpenFormat = std::unique_ptr<MessageArea> (*)(std::string_view path,
                                                    const FormatOpening& opening);

struct MessageFormat {
  char prefix;        // the section name's first character; 0 for the format without one
  int type;           // the area type handed to OpenArea
  bool pathIsFolder;  // the path names a folder of messages, not a base inside a folder
  OpenFormat open;
};

std::unique_ptr<MessageArea> OpenStored(std::string_view path, const FormatOpening& opening) {
  return OpenStoredArea(opening.files, path, opening.startup);
}

std::unique_ptr<MessageArea> OpenSquish(std::string_view path, const FormatOpening& opening) {
  return OpenSquishArea(opening.files, path, opening.startup, opening.wait);
}

std::unique_ptr<MessageArea> OpenJam(std::string_view path, const FormatOpening& opening) {
  return OpenJamArea(opening.files, path, opening.startup, opening.wait, opening.clock,
                     opening.failure);
}

// Every format, those with a prefix first; the last row is the default.
constexpr MessageFormat kFormats[] = {
    {'$', kAreaTypeSquish, false, OpenSquish},
    {'!', kAreaTypeJam, false, OpenJam},
    {0, kAreaTypeStored, true, OpenStored},
};

const MessageFormat& FormatOf(std::string_view sectionName) {
  for (const MessageFormat& format : kFormats) {
    if (format.prefix != 0 && sectionName.starts_with(format.prefix)) return format;
  }
  return kFormats[std::size(kFormats) - 1];
}

Clock& TheSystemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace

MessageBases::MessageBases(FileSystem& files) : MessageBases(files, TheSystemClock()) {}

MessageAreaName ParseMessageAreaName(std::string_view sectionName) {
  const MessageFormat& format = FormatOf(sectionName);
  return {format.type, format.prefix != 0 ? sectionName.substr(1) : sectionName};
}

std::string MessageAreaFolder(int type, std::string_view path) {
  for (const MessageFormat& format : kFormats) {
    if (format.type == type && !format.pathIsFolder) return std::string(DirectoryPart(path));
  }
  return std::string(path);
}

std::string MessageAreaCompanion(int type, std::string_view path, std::string_view name) {
  for (const MessageFormat& format : kFormats) {
    if (format.type == type && !format.pathIsFolder) {
      const std::string_view folder = DirectoryPart(path);
      return std::string(folder) + "." + std::string(path.substr(folder.size())) + "." +
             std::string(name);
    }
  }
  std::string companion(path);
  if (!companion.empty() && companion.back() != '/' && companion.back() != '\\') {
    const bool dos = companion.find('\\') != std::string::npos &&
                     companion.find('/') == std::string::npos;
    companion += dos ? '\\' : '/';
  }
  return companion + "." + std::string(name);
}

std::unique_ptr<MessageArea> MessageBases::OpenArea(std::string_view path, int mode, int type) {
  failure_.clear();
  if (mode != kAreaOpenExisting) return nullptr;  // a base is never created
  const FormatOpening opening{files_, startup_, wait_, clock_, &failure_};
  for (const MessageFormat& format : kFormats) {
    if (format.type == type) return format.open(path, opening);
  }
  return nullptr;
}

}  // namespace tessaron
