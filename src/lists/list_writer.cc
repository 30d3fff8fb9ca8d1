#include "lists/list_writer.h"

#include <algorithm>
#include <memory>
#include <set>

#include "base/compare.h"
#include "base/text_helpers.h"
#include "config/keyword_table.h"
#include "lists/list_kind.h"
#include "platform/safe_files.h"
#include "runtime/console.h"
#include "runtime/diagnostics.h"
#include "runtime/run_command.h"
#include "runtime/run_log.h"
#include "textio/code_page.h"

namespace tessaron {

namespace {

constexpr size_t kIncludePiece = 2047;

bool AppendsToTheList(std::string_view name) { return !name.empty() && name.front() == '+'; }

// A new list file under a temporary name (`*pending`) that starts with what
// the list `name` holds now, so that writing goes on at its end and the
// whole is put in place at once. Not open when the temporary file cannot be
// made (`*failed` false) or the list cannot be read (`*failed` true).
TextWriter OpenPendingCopy(std::string_view name, FileSystem& files, std::string* pending,
                           bool* failed) {
  *failed = false;
  std::string bytes;
  if (auto source = files.OpenForReading(name)) {
    char buffer[65536];
    long got = 0;
    while ((got = source->Read(buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<size_t>(got));
    }
    if (got < 0) {
      *failed = true;
      return TextWriter();
    }
  } else {
    FileStatus status;
    const FileResult there = files.QueryFileStatus(name, &status);
    if (there || !there.missing()) {
      *failed = true;  // there, but not a file that can be read
      return TextWriter();
    }
  }
  const std::string temporary = TemporaryName(name);
  auto sink = files.OpenForWriting(temporary, WriteMode::kTruncate);
  if (!sink) return TextWriter();
  if (!sink->Write(bytes.data(), bytes.size())) {
    (void)sink->Close();  // already failed
    (void)files.Remove(temporary);
    *failed = true;
    return TextWriter();
  }
  *pending = temporary;
  return TextWriter(std::move(sink));
}

// Opens a list file. Every list is written under a temporary name (`*pending`)
// and put in place when it is complete, so that a run killed halfway leaves
// the previous list, never a cut one.
// Deviation (safety): a list with the append mark is not appended to in
// place: it is written as a copy of the list with the new part after it and
// put in place whole, so that a run killed halfway never leaves a cut line.
TextWriter OpenListFile(std::string_view builtName, FileSystem& files, std::string* pending) {
  pending->clear();
  if (AppendsToTheList(builtName)) {
    bool failed = false;
    TextWriter listFile = OpenPendingCopy(WithoutAppendMark(builtName), files, pending, &failed);
    if (listFile.is_open() || failed) return listFile;
    // A folder where no temporary file can be made: added to in place.
    return CreateTextFile(files, WithoutAppendMark(builtName), WriteMode::kAppend);
  }
  std::string temporary = TemporaryName(builtName);
  // Made as a new file (the file system then maps the name through its
  // folder's listing alone); a leftover of a killed run that had this process
  // id is there already and is written over.
  TextWriter listFile = CreateTextFile(files, temporary, WriteMode::kExclusive);
  if (!listFile.is_open()) listFile = CreateTextFile(files, temporary, WriteMode::kTruncate);
  if (listFile.is_open()) {
    *pending = std::move(temporary);
  } else {
    // A folder where no temporary file can be made: written in place.
    listFile = CreateTextFile(files, builtName, WriteMode::kTruncate);
  }
  return listFile;
}

// The List line of the section, named after a failure with its list file.
LinePlace ListPlace(const SectionRecord& section) { return PlaceOf(section, section.line); }

// Why the list file `name` cannot be written: its folder first, then the file.
std::string WhyNotWritable(std::string_view name, FileSystem& files) {
  const std::string_view path = WithoutAppendMark(name);
  if (const FileResult folder = files.CheckAccess(DirectoryPart(path), Access::kWriteFolder);
      !folder) {
    return folder.reason();
  }
  const FileResult file = files.CheckAccess(path, Access::kWriteFile);
  return file || file.missing() ? std::string() : std::string(file.reason());
}

// Deviation (mended fault): a failed write or close of a list is logged at level 1.
// Closes a list file and puts a pending one in place. A failed write or close
// (a full disk) would leave a truncated list behind without a word, so it is
// logged; a pending list that failed is dropped and the previous list stays.
// A list with the append mark is flushed before it takes the old one's place:
// what the old one held cannot be written again by the next run. Other lists
// are not flushed: the next run writes them again.
void CloseListFile(TextWriter& listFile, std::string_view name, const LinePlace& place,
                   FileSystem& files, std::string* pending) {
  if (!listFile.is_open()) return;
  FileResult closed = pending->empty() || !AppendsToTheList(name) ? FileResult::Ok()
                                                                   : listFile.Sync();
  const FileResult closing = listFile.Close();
  if (closed) closed = closing;
  if (!closed) {
    Log(1, "Failed to write %s: %s", std::string(name).c_str(), closed.reason());
    LogWhere(1, place, "List", closed.reason());
  }
  if (!pending->empty()) {
    if (!closed) {
      (void)files.Remove(*pending);  // the cut list goes, the previous one stays
    } else if (const FileResult renamed = files.Rename(*pending, WithoutAppendMark(name));
               !renamed) {
      Log(1, "Failed to write %s: %s", std::string(name).c_str(), renamed.reason());
      LogWhere(1, place, "List", renamed.reason());
      (void)files.Remove(*pending);
    }
    pending->clear();
  }
}

// The keyword and line of entry `index` of `lines`, which are the section's
// ListHeader or ListFooter lines (or others, which have no line).
std::pair<std::string_view, unsigned> TemplateSetting(const SectionRecord& section,
                                                      const TextList& lines, size_t index) {
  if (&lines == &section.ListHeader) {
    return {"ListHeader", LineOf(section, &SectionRecord::ListHeader, index)};
  }
  if (&lines == &section.ListFooter) {
    return {"ListFooter", LineOf(section, &SectionRecord::ListFooter, index)};
  }
  return {"template line", 0};
}

// `where` is the keyword and line of the "@" line.
void ExpandIncludeFile(TextWriter& listFile, std::string_view includeName, const FileEntry& subject,
                       const ListContext& context, FileSystem& files,
                       const std::pair<std::string_view, unsigned>& where) {
  TextReader include = OpenTextFile(files, includeName);
  if (!include.is_open()) {
    Log(1, "Failed to open include file %s", std::string(includeName).c_str());
    LogWhere(1, PlaceOf(context.section, where.second), where.first,
             files.CheckAccess(includeName, Access::kReadFile).reason());
    return;
  }
  std::string piece;
  while (include.ReadLine(kIncludePiece, &piece)) {
    if (!piece.empty() && piece.back() == '\n') piece.pop_back();
    ExpandTemplate(listFile, subject, piece, context);
  }
}

void ExpandLines(TextWriter& listFile, const TextList& lines, const FileEntry& subject,
                 const ListContext& context) {
  for (const std::string& line : lines) ExpandTemplate(listFile, subject, line, context);
}

// The converter of a list in UTF-8 (HTML, XML, JSON) from the board's code
// page; none for other lists, for CodePage 0 (the texts are UTF-8 already)
// and for a code page iconv does not know, which is reported.
std::unique_ptr<CodePageConverter> Utf8Converter(ListKind kind, const SectionRecord& section,
                                                 std::string_view listName) {
  if (!ListFormatOf(kind).utf8 || section.CodePage == 0) return nullptr;
  auto converter = std::make_unique<CodePageConverter>(section.CodePage);
  if (converter->is_open()) return converter;
  const std::string name(listName);
  Console("Unknown code page %d, %s written unconverted\n", section.CodePage, name.c_str());
  Log(1, "Unknown code page %d, %s written unconverted", section.CodePage, name.c_str());
  LogWhere(1, PlaceOf(section, LineOf(section, &SectionRecord::CodePage)), "CodePage", "");
  return nullptr;
}

}  // namespace

std::string_view WithoutAppendMark(std::string_view name) {
  return !name.empty() && name.front() == '+' ? name.substr(1) : name;
}

std::string BuildListFileName(const FileEntry& file, std::string_view nameTemplate) {
  std::string name;
  for (size_t i = 0; i < nameTemplate.size(); ++i) {
    if (nameTemplate[i] != '^') {
      name += nameTemplate[i];
      continue;
    }
    if (++i >= nameTemplate.size()) break;  // a caret at the end gives nothing
    const AreaRecord& area = file.area->record;
    switch (nameTemplate[i]) {
      case 'N': name += area.name; break;
      case 'P': name += DirectoryPart(area.catalogPath); break;
      default: name += nameTemplate[i]; break;
    }
  }
  return name;
}

ListTotals ComputeListTotals(const ListTable& list, size_t n) {
  ListTotals totals;
  n = std::min(n, list.entries.size());
  totals.totalFiles = n;
  for (size_t i = 0; i < n; ++i) {
    totals.totalBytes += list.entries[i]->size;
    if (i == 0 || list.entries[i]->area != list.entries[i - 1]->area) ++totals.areaRuns;
  }
  return totals;
}

TextWriter WriteTemplateLines(TextWriter listFile, const TextList& lines, const FileEntry& subject,
                              const ListContext& context, std::string_view listName,
                              const Platform& platform, std::string* pending) {
  const LinePlace listPlace = ListPlace(context.section);
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    if (!line.empty() && line.front() == '@') {
      ExpandIncludeFile(listFile, std::string_view(line).substr(1), subject, context,
                        platform.files, TemplateSetting(context.section, lines, index));
    } else if (!line.empty() && line.front() == '!') {
      // The command may read, change or replace what was written so far;
      // writing goes on at the end of whatever it left.
      CloseListFile(listFile, listName, listPlace, platform.files, pending);
      if (!RunCommand(std::string_view(line).substr(1), platform.commands)) {
        const auto [keyword, number] = TemplateSetting(context.section, lines, index);
        LogWhere(1, PlaceOf(context.section, number), keyword, "");
      }
      platform.files.OtherProgramRan();
      // Deviation (safety): the rest is written into a copy of what the
      // command left, put in place whole at the end, not appended in place:
      // a run killed halfway never leaves a cut line in the list.
      bool failed = false;
      listFile = OpenPendingCopy(WithoutAppendMark(listName), platform.files, pending, &failed);
      if (!listFile.is_open() && !failed) {
        listFile =
            CreateTextFile(platform.files, WithoutAppendMark(listName), WriteMode::kAppend);
      }
      if (!listFile.is_open()) {
        Log(1, "Failed to reopen %s", std::string(listName).c_str());
        LogWhere(1, listPlace, "List", WhyNotWritable(listName, platform.files));
        return TextWriter();
      }
    } else {
      ExpandTemplate(listFile, subject, line, context);
    }
  }
  return listFile;
}

void WriteList(const SectionRecord& section, const ListTable& list, size_t n,
               const Platform& platform) {
  const std::string_view listName = TextOf(section.name);
  Console("%s\n", std::string(listName).c_str());
  const ListKind kind = ListKindOf(listName);
  if (kind == ListKind::kIpf) Console("*");

  n = std::min(n, list.entries.size());
  const ListTotals totals = ComputeListTotals(list, n);
  Log(3, "List with %llu files with %llu bytes in %llu areas",
      static_cast<unsigned long long>(totals.totalFiles),
      static_cast<unsigned long long>(totals.totalBytes),
      static_cast<unsigned long long>(totals.areaRuns));
  if (n == 0) return;

  std::unique_ptr<CodePageConverter> converter = Utf8Converter(kind, section, listName);
  const ListContext context{section, totals, platform.clock, kind, converter.get()};
  const FileEntry& first = *list.entries[0];
  const std::string* fileLine = FirstTemplate(section);
  TextWriter listFile;
  std::string builtName;  // the name of the current (or last tried) list file
  std::string pending;    // its temporary name while it is not yet in place
  std::set<std::string> swept;  // folders cleared of leftover temporary lists
  for (size_t i = 0; i < n; ++i) {
    const FileEntry& file = *list.entries[i];
    if (i == 0 || file.area != list.entries[i - 1]->area) {
      if (listFile.is_open()) ExpandLines(listFile, section.AreaFooter, *list.entries[i - 1], context);
      std::string name = BuildListFileName(file, listName);
      if (i == 0 || !EqualText(name, builtName)) {
        if (listFile.is_open()) {
          listFile = WriteTemplateLines(std::move(listFile), section.ListFooter, first, context,
                                        builtName, platform, &pending);
          CloseListFile(listFile, builtName, ListPlace(section), platform.files, &pending);
        }
        builtName = std::move(name);
        // Temporary lists of killed runs go, once per folder and list.
        const std::string folder(DirectoryPart(WithoutAppendMark(builtName)));
        if (swept.insert(folder).second) RemoveLeftovers(platform.files, folder);
        listFile = OpenListFile(builtName, platform.files, &pending);
        if (listFile.is_open()) {
          listFile = WriteTemplateLines(std::move(listFile), section.ListHeader, first, context,
                                        builtName, platform, &pending);
        } else {
          // Deviation: also when the name is empty, instead of writing nothing silently.
          Log(1, "Failed to open %s for writing", builtName.c_str());
          LogWhere(1, ListPlace(section), "List", WhyNotWritable(builtName, platform.files));
        }
      }
      if (listFile.is_open()) ExpandLines(listFile, section.AreaHeader, file, context);
    }
    if (listFile.is_open() && fileLine) ExpandTemplate(listFile, file, *fileLine, context);
  }
  if (listFile.is_open()) {
    ExpandLines(listFile, section.AreaFooter, *list.entries[n - 1], context);
    listFile = WriteTemplateLines(std::move(listFile), section.ListFooter, first, context,
                                  builtName, platform, &pending);
    CloseListFile(listFile, builtName, ListPlace(section), platform.files, &pending);
  }
}

}  // namespace tessaron
