#!/usr/bin/env bash
# scripts/play builds the program alone (the play preset: no tests, no benchmarks), runs it
# from the caller's folder (relative paths stay the user's) and passes its arguments on unchanged. Checked on a copy of the script in a stand-in
# checkout whose installer, cmake and railhop only record what they were asked.
# Called as: play_script_check.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

checkout="$work/checkout"
mkdir -p "$checkout/scripts" "$checkout/build/play" "$work/bin" "$work/user"
cp "$source_dir/scripts/play" "$checkout/scripts/play"
printf '#!/bin/sh\nexit 0\n' > "$checkout/scripts/install-deps"
printf '#!/bin/sh\npwd >> "%s/cmake-ran-in"\necho "$*" >> "%s/cmake-args"\n' "$work" "$work" > "$work/bin/cmake"
printf '#!/bin/sh\npwd > "%s/railhop-ran-in"\nprintf "%%s\\n" "$@" > "%s/railhop-args"\n' "$work" "$work" \
  > "$checkout/build/play/railhop"
chmod +x "$checkout/scripts/play" "$checkout/scripts/install-deps" "$work/bin/cmake" "$checkout/build/play/railhop"

cd "$work/user"
PATH="$work/bin:$PATH" "$checkout/scripts/play" --headless --trace "run one.jsonl" --input in.jsonl

fail() { echo "play_script_check: $*" >&2; exit 1; }
[ "$(cat "$work/railhop-ran-in")" = "$work/user" ] || fail "railhop ran in $(cat "$work/railhop-ran-in"), not where the user stands"
[ "$(sort -u "$work/cmake-ran-in")" = "$checkout" ] || fail "the build ran in $(sort -u "$work/cmake-ran-in"), not the checkout"
grep -q -- "--preset play" "$work/cmake-args" || fail "the build did not use the play preset: $(cat "$work/cmake-args")"
grep -v -- "--preset play" "$work/cmake-args" && fail "cmake was also called otherwise (above)"
expected="$(printf '%s\n' --headless --trace "run one.jsonl" --input in.jsonl)"
[ "$(cat "$work/railhop-args")" = "$expected" ] || fail "arguments changed on the way: $(cat "$work/railhop-args")"
echo "play_script_check: ok"
