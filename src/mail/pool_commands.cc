// The commands that only read: help, the two pool searches and the password.
#include <vector>

#include "base/compare.h"
#include "base/text_helpers.h"
#include "mail/catalog_commands.h"
#include "mail/command_words.h"
#include "textio/text_file.h"

namespace tessaron {

namespace {

constexpr size_t kHelpPiece = 78;
constexpr unsigned kMaxPoolMatches = 100;
// Both searches stop early once the reply is full: a full reply takes nothing
// more, so the rest of the pool could not change it.

// The pool for a search with the text `search`; nothing when there is no search
// text, no pool named, or the pool cannot be opened.
const PoolCache* PoolForSearch(const SectionRecord& section, std::string_view search,
                               FileSystem& files, PoolCache& pool) {
  if (search.empty() || !HasText(section.DescPool)) return nullptr;
  return pool.Load(files, *section.DescPool) ? &pool : nullptr;
}

// Appends the matching entry line `index` and the note lines below it. The
// note lines of the last match allowed are not copied: the search ends with
// its entry line.
void CopyPoolEntry(const PoolCache& pool, size_t index, bool withNotes, ReplyText& reply) {
  reply.AppendLine(pool.line(index));
  for (size_t next = index + 1; withNotes && next < pool.size() && pool.IsNote(next); ++next) {
    reply.AppendLine(pool.line(next));
  }
}

// Appends the entry lines `found` (with the note lines below each) until the
// reply is full; the last of kMaxPoolMatches comes without its notes.
void CopyPoolEntries(const PoolCache& pool, const std::vector<size_t>& found, ReplyText& reply) {
  unsigned count = 0;
  for (const size_t index : found) {
    if (reply.full()) break;
    ++count;
    CopyPoolEntry(pool, index, count < kMaxPoolMatches, reply);
  }
}

}  // namespace

std::string HelpFilePath(const SectionRecord& section) {
  return HasText(section.MailHelp) ? *section.MailHelp : "Tessaron.Use";
}

int SendHelp(const SectionRecord& section, ReplyText& reply, FileSystem& files) {
  const std::string path = HelpFilePath(section);
  TextReader help = OpenTextFile(files, path);
  if (!help.is_open()) return 0;
  std::string piece;
  bool lineEnded = true;
  while (help.ReadLine(kHelpPiece, &piece)) {
    const bool ended = piece.back() == '\n';
    // A line longer than a piece arrives in lines of 78 characters; the line
    // end that follows a full piece adds no empty line.
    if (ended && piece.size() == 1 && !lineEnded) {
      lineEnded = true;
      continue;
    }
    if (ended) piece.pop_back();
    reply.AppendLine(piece);
    lineEnded = ended;
  }
  return 1;
}

int FindInPool(const SectionRecord& section, std::string_view line, ReplyText& reply,
               FileSystem& files, PoolCache& cache) {
  const std::string_view search = line.substr(ArgumentStart(line));  // trailing blanks count
  const PoolCache* pool = PoolForSearch(section, search, files, cache);
  if (!pool) return 0;
  CopyPoolEntries(*pool, pool->EntriesBeginningWith(search, kMaxPoolMatches), reply);
  return 1;
}

int SearchPool(const SectionRecord& section, std::string_view line, ReplyText& reply,
               FileSystem& files, PoolCache& cache) {
  const std::string_view search = line.substr(ArgumentStart(line));  // trailing blanks count
  if (!PoolForSearch(section, search, files, cache)) return 0;
  // No pool line holds a line end, so such a search text matches nothing (and
  // must not match across the line ends of the joined pool text).
  if (search.find('\n') != std::string_view::npos) return 1;
  CopyPoolEntries(cache, cache.EntriesHolding(FoldedText(search), kMaxPoolMatches), reply);
  return 1;
}

int CheckPassword(const SectionRecord& section, std::string_view line, const NetAddress& sender,
                  ReplyText&) {
  const size_t start = ArgumentStart(line);
  const std::string_view given = line.substr(start, SkipToBlank(line, start) - start);
  if (given.empty()) return 0;
  for (const std::string& entry : section.MailPasswd) {
    // Only the leading address word is read as an address, so that a colon,
    // slash or dot in the password cannot change it.
    const std::string_view address = FirstWord(entry);
    int zone = 0, net = 0, node = 0, point = 0;
    ParseAddress(address, &zone, &net, &node, &point);
    if (zone != sender.zone || net != sender.net || node != sender.node || point != sender.point) {
      continue;
    }
    const size_t from = SkipWhiteSpace(entry, address.size());
    const std::string_view password =
        std::string_view(entry).substr(from, SkipToBlank(entry, from) - from);
    // An entry without a password admits nobody.
    return !password.empty() && BeginsWith(given, password) ? 1 : 0;
  }
  return 0;
}

}  // namespace tessaron
