#include "msgbase/message_bases.h"

#include "base/text_helpers.h"
#include "msgbase/squish/squish_base.h"
#include "msgbase/stored/stored_message.h"

namespace tessaron {

namespace {

using OpenFormat = std::unique_ptr<MessageArea> (*)(FileSystem& files, std::string_view path,
                                                     const LibraryStartup& startup,
                                                     const BaseLockWait& wait);

using ProbeFormat = std::string (*)(FileSystem& files, std::string_view path);

struct MessageFormat {
  char prefix;        // the section name's first character; 0 for the format without one
  int type;           // the area type handed to OpenArea
  bool pathIsFolder;  // the path names a folder of messages, not a base inside a folder
  OpenFormat open;
  ProbeFormat probe;  // reads only: see ProbeMessageArea
};

std::unique_ptr<MessageArea> OpenStored(FileSystem& files, std::string_view path,
                                        const LibraryStartup& startup, const BaseLockWait&) {
  return OpenStoredArea(files, path, startup);
}

// Every format, those with a prefix first; the last row is the default.
constexpr MessageFormat kFormats[] = {
    {'$', kAreaTypeSquish, false, OpenSquishArea, ProbeSquishArea},
    {0, kAreaTypeStored, true, OpenStored, ProbeStoredArea},
};

const MessageFormat& FormatOf(std::string_view sectionName) {
  for (const MessageFormat& format : kFormats) {
    if (format.prefix != 0 && sectionName.starts_with(format.prefix)) return format;
  }
  return kFormats[std::size(kFormats) - 1];
}

}  // namespace

MessageAreaName ParseMessageAreaName(std::string_view sectionName) {
  const MessageFormat& format = FormatOf(sectionName);
  return {format.type, format.prefix != 0 ? sectionName.substr(1) : sectionName};
}

std::string MessageAreaFolder(std::string_view sectionName) {
  const MessageFormat& format = FormatOf(sectionName);
  const std::string_view path = format.prefix != 0 ? sectionName.substr(1) : sectionName;
  return format.pathIsFolder ? std::string(path) : std::string(DirectoryPart(path));
}

std::string ProbeMessageArea(FileSystem& files, std::string_view sectionName) {
  const MessageFormat& format = FormatOf(sectionName);
  return format.probe(files, format.prefix != 0 ? sectionName.substr(1) : sectionName);
}

std::unique_ptr<MessageArea> MessageBases::OpenArea(std::string_view path, int mode, int type) {
  if (mode != kAreaOpenExisting) return nullptr;  // a base is never created
  for (const MessageFormat& format : kFormats) {
    if (format.type == type) return format.open(files_, path, startup_, wait_);
  }
  return nullptr;
}

}  // namespace tessaron
