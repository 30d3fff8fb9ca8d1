#include "mail/move_rules.h"

#include <map>

#include "base/compare.h"
#include "base/text_helpers.h"

namespace tessaron {

namespace {

// The keys of folders, each looked up once per check; "" for a folder that
// does not exist (which holds nothing to protect).
class FolderKeys {
 public:
  explicit FolderKeys(FileSystem& files) : files_(files) {}
  const std::string& Of(std::string_view folder) {
    const std::string path = folder.empty() ? "." : std::string(folder);
    auto [found, added] = keys_.try_emplace(path);
    if (added) {
      ObjectIdentity identity;
      if (files_.IdentifyObject(path, &identity) && identity.folder) found->second = identity.key;
    }
    return found->second;
  }

 private:
  FileSystem& files_;
  std::map<std::string, std::string> keys_;
};

// True when `text` ends in `tail` (letters folded).
bool EndsWithText(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && EqualText(text.substr(text.size() - tail.size()), tail);
}

// True when `file` is `name` in the folder keyed `folderKey`. A move checks
// every catalog of the board, so the names are compared before any folder is
// split off or looked up.
bool IsFile(std::string_view file, FolderKeys& keys, const std::string& folderKey,
            std::string_view name) {
  if (!EndsWithText(file, name)) return false;
  const std::string_view folder = DirectoryPart(file);
  return folder.size() == file.size() - name.size() && keys.Of(folder) == folderKey;
}

// True when `name` in the folder keyed `folderKey` is one the board runs on.
bool IsBoardFile(const ProtectedFiles& board, const AreaTable& areas, FolderKeys& keys,
                 const std::string& folderKey, std::string_view name) {
  if (folderKey.empty()) return false;
  if (EqualText(name, "descript.ion")) return true;
  for (const auto& area : areas.entries) {
    const std::string& catalog = area->record.catalogPath;
    // A backup's name always ends in ".BAK".
    if (IsFile(catalog, keys, folderKey, name) ||
        (EndsWithText(name, ".BAK") &&
         IsFile(ReplaceExtension(catalog, "BAK"), keys, folderKey, name))) {
      return true;
    }
  }
  for (const std::string& file : board.files) {
    if (IsFile(file, keys, folderKey, name)) return true;
  }
  for (const std::string& folder : board.folders) {
    if (keys.Of(folder) == folderKey) return true;
  }
  for (const std::string& stem : board.stems) {
    const std::string_view folder = DirectoryPart(stem);
    const std::string prefix = std::string(std::string_view(stem).substr(folder.size())) + ".";
    if (name.size() > prefix.size() && BeginsWith(name, prefix) &&
        keys.Of(folder) == folderKey) {
      return true;
    }
  }
  return false;
}

}  // namespace

MoveRefusal CheckMove(FileSystem& files, const ProtectedFiles& board, const AreaTable& areas,
                      std::string_view sourceFolder, std::string_view targetFolder,
                      std::string_view fileName, unsigned catalogLines) {
  ObjectIdentity source;
  if (!files.IdentifyObject(std::string(sourceFolder) + std::string(fileName), &source) ||
      !source.regularFile) {
    return MoveRefusal::kNotAFile;
  }
  if (catalogLines == 0) return MoveRefusal::kNotCataloged;
  FolderKeys keys(files);
  if (IsBoardFile(board, areas, keys, keys.Of(sourceFolder), fileName) ||
      IsBoardFile(board, areas, keys, keys.Of(targetFolder), fileName)) {
    return MoveRefusal::kBoardFile;
  }
  return MoveRefusal::kNone;
}

const char* RefusalText(MoveRefusal refusal) {
  switch (refusal) {
    case MoveRefusal::kNone: return "may be moved";
    case MoveRefusal::kNotAFile: return "is no file of the area";
    case MoveRefusal::kNotCataloged: return "is named by no line of the catalog";
    case MoveRefusal::kBoardFile: return "is a file of the board itself";
  }
  return "";
}

}  // namespace tessaron
