// The template expander with an arbitrary template and file entry: the parts
// of the input are the template, the list's first FileLine template, the
// file's name, its description and the area's texts; the last bytes choose
// numbers, flags and the list's kind (text, IPF, HTML, XML, JSON), and whether
// the line is converted from code page 437 to UTF-8 as those in UTF-8 are.
#include <cstring>

#include "fuzz_main_init.h"
#include "lists/template_expander.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tessaron::fuzzing::FuzzScope scope;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string tmpl(tessaron::fuzzing::NextPart(&input));
  const std::string fileLine(tessaron::fuzzing::NextPart(&input));
  const std::string name(tessaron::fuzzing::NextPart(&input));
  const std::string description(tessaron::fuzzing::NextPart(&input));
  const std::string areaText(tessaron::fuzzing::NextPart(&input));
  uint8_t numbers[16] = {};
  std::memcpy(numbers, input.data(), std::min(input.size(), sizeof numbers));

  tessaron::AreaEntry area;
  area.record.name = areaText;
  area.record.downloadPath = areaText + "\\";
  area.record.catalogPath = areaText + "/files.bbs";
  area.record.info = areaText;
  area.record.privilege = static_cast<int8_t>(numbers[0]);
  area.fileCount = static_cast<uint16_t>(numbers[1] * 257);
  area.byteCount = static_cast<uint32_t>(numbers[2]) << 24;
  tessaron::FileEntry file;
  file.area = &area;
  file.name = name;
  if (!description.empty()) file.description = description;
  file.flags = numbers[3] & 3;
  file.downloadCount = static_cast<uint16_t>(numbers[4] * 300);
  file.size = static_cast<uint32_t>(numbers[5]) << 16;
  file.writeDate = static_cast<uint16_t>(numbers[6] << 8 | numbers[7]);
  file.writeTime = static_cast<uint16_t>(numbers[8] << 8 | numbers[9]);
  file.creationDate = static_cast<uint16_t>(numbers[10] << 8 | numbers[11]);

  tessaron::SectionRecord section;
  section.lineTemplates = {fileLine};
  section.AddFlags = static_cast<int8_t>(numbers[12]);
  section.AddCounter = static_cast<int8_t>(numbers[13]);
  if (numbers[14] & 1) section.LazySysop = std::make_shared<std::string>(areaText);
  if (numbers[14] & 2) section.FormatDate = std::make_shared<std::string>(areaText);
  const tessaron::ListTotals totals{numbers[1], static_cast<uint32_t>(numbers[2]) << 20, numbers[4]};
  const tessaron::ListKind kinds[] = {tessaron::ListKind::kText, tessaron::ListKind::kIpf,
                                      tessaron::ListKind::kHtml, tessaron::ListKind::kXml,
                                      tessaron::ListKind::kJson};
  tessaron::CodePageConverter converter(437);
  const tessaron::ListContext context{section, totals, scope.clock,
                                      kinds[(numbers[15] & 3) + ((numbers[15] >> 3) & 1)],
                                      (numbers[15] & 4) ? &converter : nullptr};
  const std::string line = tessaron::ExpandTemplateLine(file, tmpl, context);
  if (context.converter) converter.ToUtf8(line);
  return 0;
}
