#include "mail/reply_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaron {
namespace {

// A line that fills the room to its last character arrives with its CR; a
// line one character longer arrives not at all.
TEST(ReplyText, LineAndItsEndArriveTogetherOrNotAtAll) {
  const std::string start(kReplyRoom - 1 - 11, 's');
  for (const size_t length : {10u, 11u}) {
    ReplyText reply;
    reply.Append(start);
    reply.AppendLine(std::string(length, 'l'));
    EXPECT_EQ(reply.full(), length == 11);
    reply.AppendLine("");  // the room is used up either way
    if (length == 10) {
      EXPECT_EQ(reply.text(), start + std::string(10, 'l') + "\r");
    } else {
      EXPECT_EQ(reply.text(), start);
    }
    EXPECT_TRUE(reply.full());
  }
}

}  // namespace
}  // namespace tessaron
