// Text from a board's code page turned into UTF-8, and UTF-8 into the board's
// code page, through the C library's iconv (the code pages are the system's,
// not a table of ours).
#ifndef TESSARON_TEXTIO_CODE_PAGE_H_
#define TESSARON_TEXTIO_CODE_PAGE_H_

#include <string>
#include <string_view>

namespace tessaron {

class CodePageConverter {
 public:
  // Prepares the conversion from code page `codePage` (iconv's "CP" and the
  // number, for example CP437 or CP850) to UTF-8. is_open() is false when
  // iconv does not know the code page.
  explicit CodePageConverter(int codePage);
  ~CodePageConverter();
  CodePageConverter(const CodePageConverter&) = delete;
  CodePageConverter& operator=(const CodePageConverter&) = delete;

  bool is_open() const { return handle_ != nullptr; }

  // The text in UTF-8. A byte the code page leaves undefined becomes U+FFFD
  // (the replacement character) and the conversion goes on behind it. When
  // the converter is not open the text is returned as it is.
  std::string ToUtf8(std::string_view text);

 private:
  void* handle_ = nullptr;  // the iconv_t
};

// The other way, for texts that come as UTF-8 (a descript.ion that begins with
// the byte order mark) but are shown in the board's code page.
class Utf8ToCodePage {
 public:
  // Prepares the conversion from UTF-8 to code page `codePage`; is_open() is
  // false when iconv does not know the code page (or it is 0 or less).
  explicit Utf8ToCodePage(int codePage);
  ~Utf8ToCodePage();
  Utf8ToCodePage(const Utf8ToCodePage&) = delete;
  Utf8ToCodePage& operator=(const Utf8ToCodePage&) = delete;

  bool is_open() const { return handle_ != nullptr; }

  // The text in the code page. A character the code page lacks becomes "?",
  // and so does each byte that is no part of a UTF-8 character. When the
  // converter is not open the text is returned as it is.
  std::string FromUtf8(std::string_view text);

 private:
  void* handle_ = nullptr;  // the iconv_t
};

}  // namespace tessaron

#endif  // TESSARON_TEXTIO_CODE_PAGE_H_
