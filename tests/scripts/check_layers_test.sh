#!/usr/bin/env bash
# The layer check itself: it passes a tree whose includes only reach down,
# fails one with a deliberate upward include, and passes the real src/.
set -uo pipefail
checker="$1"
real_src="$2"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT

fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$tree/base" "$tree/platform" "$tree/files"
printf '#include <string>\n' >"$tree/base/text.h"
printf '#include "base/text.h"\n' >"$tree/platform/disk.h"
printf '#include "platform/disk.h"\n#include "files/entry.h"\n' >"$tree/files/scan.cc"
printf '#include "run/driver.h"\n' >"$tree/files/scan_test.cc"  # tests may include anything
printf '\n' >"$tree/files/entry.h"
"$checker" "$tree" >/dev/null || fail "a tree that only reaches down was refused"

printf '#include "files/entry.h"\n' >"$tree/platform/disk.cc"
output="$("$checker" "$tree")" && fail "an upward include from platform to files passed"
[[ "$output" == *"platform/disk.cc:1: 'platform' may not include 'files'"* ]] ||
  fail "the message does not name the file, line and floors: $output"
rm "$tree/platform/disk.cc"

# The message bases sit below the robot: a format that reached up into it fails.
mkdir -p "$tree/msgbase/jam" "$tree/mail"
printf '\n' >"$tree/mail/reply.h"
printf '#include "platform/disk.h"\n#include "mail/reply.h"\n' >"$tree/msgbase/jam/jam_base.cc"
output="$("$checker" "$tree")" && fail "an upward include from msgbase to mail passed"
[[ "$output" == *"msgbase/jam/jam_base.cc:2: 'msgbase' may not include 'mail'"* ]] ||
  fail "the message does not name the format's file: $output"
rm -r "$tree/msgbase" "$tree/mail"

# libarchive is read in src/archive alone: the files floor may not include it.
mkdir -p "$tree/archive"
printf '#include <archive.h>\n#include "platform/disk.h"\n' >"$tree/archive/member.cc"
"$checker" "$tree" >/dev/null || fail "src/archive including libarchive was refused"
printf '#include <archive_entry.h>\n' >"$tree/files/diz.cc"
output="$("$checker" "$tree")" && fail "libarchive included outside src/archive passed"
[[ "$output" == *"files/diz.cc:1: only 'archive' may include libarchive"* ]] ||
  fail "the message does not name the file: $output"
rm -r "$tree/archive" "$tree/files/diz.cc"

mkdir -p "$tree/extra"
printf '\n' >"$tree/extra/new.h"
"$checker" "$tree" >/dev/null && fail "a folder on no floor passed"
rm -r "$tree/extra"

"$checker" "$real_src" || fail "src/ has an include that reaches up"
echo "check-layers behaves"
