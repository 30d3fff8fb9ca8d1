// Builds netmail requests in the stored-message format, byte by byte, and
// takes the body back out of a reply, for end-to-end tests of the SCAN job.
#ifndef TESSARON_TESTS_SUPPORT_STORED_MESSAGE_BYTES_H_
#define TESSARON_TESTS_SUPPORT_STORED_MESSAGE_BYTES_H_

#include <string>

namespace tessaron::testing_support {

// A request from Joe User at 2:240/5 to `to` at 2:240/100, marked private,
// with an INTL kludge before `text` (command lines ended by CR).
std::string RequestBytes(const std::string& to, const std::string& text);

// The text of a stored message: everything after its 190-byte header, up to
// the NUL that ends it.
std::string MessageText(const std::string& bytes);

// The attribute word of a stored message.
unsigned MessageAttributes(const std::string& bytes);

}  // namespace tessaron::testing_support

#endif  // TESSARON_TESTS_SUPPORT_STORED_MESSAGE_BYTES_H_
