#!/usr/bin/env bash
# The fuzz runner itself: a target's run fails on a sanitizer's or libFuzzer's
# report even when the target exits 0 (a build that lets the sanitizer
# recover), on a run that ends without libFuzzer's closing line, and on a
# non-zero exit; a sound run passes. The targets here are stand-ins that print
# canned output, so no fuzz build is needed.
set -uo pipefail
runner="$1"
build="$(mktemp -d)"
trap 'rm -rf "$build"' EXIT
mkdir -p "$build/fuzz"

fail() { echo "FAILED: $*"; exit 1; }

# stand_in NAME EXIT_CODE LINE...: a target that prints the lines and exits.
stand_in() {
  local name="$1" code="$2"
  shift 2
  {
    echo '#!/bin/sh'
    for line in "$@"; do printf 'echo %q\n' "$line"; done
    echo "exit $code"
  } >"$build/fuzz/$name"
  chmod +x "$build/fuzz/$name"
}

done_line='Done 4711 runs in 2 second(s)'
stand_in sound_fuzzer 0 'INFO: Seed: 1' "$done_line" 'stat::number_of_executed_units: 4711'
stand_in recovered_ub_fuzzer 0 \
  'src/base/text_helpers.cc:28:30: runtime error: signed integer overflow: 2147483647 + 1 cannot be represented in type '"'"'int'"'"'' \
  "$done_line"
stand_in asan_fuzzer 0 '==12==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x6020' "$done_line"
stand_in leak_fuzzer 0 '==12==ERROR: LeakSanitizer: detected memory leaks' "$done_line"
stand_in deadly_fuzzer 0 '==12== ERROR: libFuzzer: deadly signal' "$done_line"
stand_in timeout_fuzzer 0 '==12== ERROR: libFuzzer: timeout after 10 seconds' "$done_line"
stand_in cut_short_fuzzer 0 'INFO: Seed: 1' '#2 INITED cov: 10 ft: 10 corp: 1/1b'
stand_in exit_code_fuzzer 77 'INFO: Seed: 1' "$done_line"

"$runner" "$build" 1 sound_fuzzer >/dev/null || fail "a sound run was refused"
for target in recovered_ub_fuzzer asan_fuzzer leak_fuzzer deadly_fuzzer timeout_fuzzer \
              cut_short_fuzzer exit_code_fuzzer; do
  output="$("$runner" "$build" 1 "$target")" && fail "$target passed: $output"
  [[ "$output" == *"!! $target found a problem"* ]] || fail "$target not named: $output"
done
output="$("$runner" "$build" 1 recovered_ub_fuzzer)"
[[ "$output" == *"runtime error: signed integer overflow"* ]] ||
  fail "the report is not shown: $output"

# Two at a time: every target still judged, the bad one named, the run failed.
output="$(FUZZ_JOBS=2 "$runner" "$build" 1 sound_fuzzer asan_fuzzer sound_fuzzer)" &&
  fail "a parallel run with a bad target passed"
[[ "$output" == *"!! asan_fuzzer found a problem"* && "$output" != *"!! sound_fuzzer"* ]] ||
  fail "the parallel run judged the wrong target: $output"

# The scan alone, on saved output.
"$runner" --scan "$build/artifacts/sound_fuzzer.log" >/dev/null || fail "--scan refused a sound log"
"$runner" --scan "$build/artifacts/recovered_ub_fuzzer.log" >/dev/null &&
  fail "--scan passed a log with a runtime error"
echo "run-fuzzers behaves"
