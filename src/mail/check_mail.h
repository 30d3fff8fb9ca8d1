// CHECK's part in the mail robot: what would keep it from answering in a
// MailScan section's area, or from knowing whom to answer.
#ifndef TESSARON_MAIL_CHECK_MAIL_H_
#define TESSARON_MAIL_CHECK_MAIL_H_

#include <string_view>

#include "config/section_record.h"
#include "platform/file_system.h"
#include "runtime/diagnostics.h"

namespace tessaron {

// Reports, for every MailScan section, each at the line that names it: a
// message area that is missing or not of its type (the format's own probe,
// which reads only); a MailNode or MailPasswd address that is not
// zone:net/node or zone:net/node.point (a MailNode without a zone is reported
// when the configuration is read); a MailPasswd without a password, or with
// more than the one word a password is; a help file that cannot be read.
void CheckMail(const SectionTable& sections, FileSystem& files, Diagnostics& problems);

// True for zone:net/node or zone:net/node.point in decimal, the zone not 0.
bool IsFullAddress(std::string_view text);

}  // namespace tessaron

#endif  // TESSARON_MAIL_CHECK_MAIL_H_
