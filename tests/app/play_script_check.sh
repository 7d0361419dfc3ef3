#!/usr/bin/env bash
# scripts/play runs railhop from the caller's folder (relative paths stay the user's) and
# passes its arguments on unchanged. Checked on a copy of the script in a stand-in
# checkout whose installer, cmake and railhop only record what they were asked.
# Called as: play_script_check.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

checkout="$work/checkout"
mkdir -p "$checkout/scripts" "$checkout/build/release" "$work/bin" "$work/user"
cp "$source_dir/scripts/play" "$checkout/scripts/play"
printf '#!/bin/sh\nexit 0\n' > "$checkout/scripts/install-deps"
printf '#!/bin/sh\npwd >> "%s/cmake-ran-in"\n' "$work" > "$work/bin/cmake"
printf '#!/bin/sh\npwd > "%s/railhop-ran-in"\nprintf "%%s\\n" "$@" > "%s/railhop-args"\n' "$work" "$work" \
  > "$checkout/build/release/railhop"
chmod +x "$checkout/scripts/play" "$checkout/scripts/install-deps" "$work/bin/cmake" "$checkout/build/release/railhop"

cd "$work/user"
PATH="$work/bin:$PATH" "$checkout/scripts/play" --headless --trace "run one.jsonl" --input in.jsonl

fail() { echo "play_script_check: $*" >&2; exit 1; }
[ "$(cat "$work/railhop-ran-in")" = "$work/user" ] || fail "railhop ran in $(cat "$work/railhop-ran-in"), not where the user stands"
[ "$(sort -u "$work/cmake-ran-in")" = "$checkout" ] || fail "the build ran in $(sort -u "$work/cmake-ran-in"), not the checkout"
expected="$(printf '%s\n' --headless --trace "run one.jsonl" --input in.jsonl)"
[ "$(cat "$work/railhop-args")" = "$expected" ] || fail "arguments changed on the way: $(cat "$work/railhop-args")"
echo "play_script_check: ok"
