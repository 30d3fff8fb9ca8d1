// The body of one reply, built while a request's command lines run.
#ifndef TESSARON_MAIL_REPLY_TEXT_H_
#define TESSARON_MAIL_REPLY_TEXT_H_

#include <string>
#include <string_view>

namespace tessaron {

// Room of a reply body, its terminating NUL included.
constexpr size_t kReplyRoom = 32767;

// A reply body of at most kReplyRoom - 1 characters. Help texts and pool
// searches can produce more: the first piece that would pass the room is
// dropped and so is every later one, so the reply ends with the last whole
// piece (a whole line) that fitted, and the room is never overrun.
class ReplyText {
 public:
  void Clear() {
    text_.clear();
    full_ = false;
  }
  void Append(std::string_view piece) {
    if (full_ || text_.size() + piece.size() > kReplyRoom - 1) {
      full_ = true;
      return;
    }
    text_.append(piece);
  }
  const std::string& text() const { return text_; }
  bool full() const { return full_; }

 private:
  std::string text_;
  bool full_ = false;
};

}  // namespace tessaron

#endif  // TESSARON_MAIL_REPLY_TEXT_H_
