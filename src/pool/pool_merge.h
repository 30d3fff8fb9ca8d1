// The merge of one list's sorted entries into the old pool's lines: the heart
// of MergePool (pool_update.h), which owns the files around it.
//
// The old pool is read in place, from its bytes (a mapped file). Its lines
// come out in the order they have, with the new entries in their places:
// - a note line is kept, except an old note of this list's DescNode right
//   below an entry this list supplied or confirmed (the new note replaces it);
// - an empty line and an entry line without a description are dropped;
// - an entry line compared with a new entry gets a blank after its name in
//   place of a tab (a name that holds a blank keeps its tab, which alone shows
//   where it ends); once no new entry is left, entry lines stay as they are;
// - on equal names the longer description wins, the old one on equal length.
// Every line is written as its text and CR LF, as reading and writing it line
// by line would. A line whose bytes on disk are already that text and CR LF
// is not copied line by line: it joins a run of such lines, which goes out in
// one piece, a changed separator patched in the copy.
#ifndef TESSARON_POOL_POOL_MERGE_H_
#define TESSARON_POOL_POOL_MERGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "config/section_record.h"
#include "textio/text_file.h"
#include "textio/text_lines.h"

namespace tessaron {

class PoolMerge {
 public:
  // `entries` are sorted texts "NAME\tdescription"; `note` the note line that
  // follows each of them (without its line end), empty when the section has
  // no DescNode. Everything goes to `out`.
  PoolMerge(std::string_view node, std::string_view note, const std::vector<std::string>& entries,
            TextWriter& out);

  // Merges the old pool's lines (its bytes, valid during the call). Stops
  // early once a write has failed.
  void MergeOldPool(std::string_view bytes);
  // Writes the entries that sort after every old line, and hands everything
  // still held to the writer.
  void WriteRest();

 private:
  void MergeLine(const TextLine& line);
  void WriteOldEntry(const TextLine& line, size_t nameEnd);
  void Keep(const TextLine& line, size_t blankAt);
  void Write(std::string_view text);
  void WriteNextEntry();
  void Advance();
  void FlushRun();
  void Pass();

  std::string_view node_;
  std::string_view note_;
  std::vector<std::string>::const_iterator next_, end_;
  std::string_view nextName_;  // the name of *next_
  uint64_t nextKey_ = 0;       // its compare key
  TextWriter& out_;
  bool noteMark_ = false;
  std::string_view old_;  // the old pool's bytes
  // The run of old lines kept as they are and not written yet, and where a
  // tab in it becomes a blank.
  size_t runStart_ = 0;
  size_t runEnd_ = 0;
  std::vector<size_t> blanks_;
  std::string buffer_;  // what is written, handed to `out` in large pieces
  std::string line_;    // room for an old line that changes, reused
};

}  // namespace tessaron

#endif  // TESSARON_POOL_POOL_MERGE_H_
