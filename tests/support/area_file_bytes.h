// Builds records of the board's binary area file for tests.
#ifndef TESSARON_TESTS_SUPPORT_AREA_FILE_BYTES_H_
#define TESSARON_TESTS_SUPPORT_AREA_FILE_BYTES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron::testing_support {

// Writes `text` into `bytes` at `offset` (no terminator added).
void PutText(std::string& bytes, size_t offset, std::string_view text);
// Writes a little-endian 16-bit word.
void PutWord(std::string& bytes, size_t offset, uint16_t value);

// One record, `length` bytes long, with the record length at offset 4, the
// name at 8, the download path at 398 and the bytes beyond 838 filled with
// noise; every other field is zero.
std::string AreaFileRecord(std::string_view name, std::string_view downloadPath,
                           uint16_t length = 838);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_AREA_FILE_BYTES_H_
