#!/usr/bin/env bash
# The sound of a scripted 30 s of level 1 from a fresh save, written with --audio-out: the same
# bytes on every run and in every build (Release, sanitizers, the browser), which the hash
# beside this script holds. A change that alters what level 1 sounds like (a sound, a volume,
# the level's events) writes the new hash with RAILHOP_UPDATE_WAV_HASH=1 and says why in its commit.
# Called as: audio_wav_check.sh RAILHOP SOURCE_DIR
set -euo pipefail
railhop="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "audio_wav_check: $*" >&2; exit 1; }
expected_file="$source_dir/tests/app/level1-30s.wav.sha256"

cat > "$work/level1.jsonl" <<'IN'
{"t": 2.5, "click": "Tutorial 1"}
{"t": 2.7, "click": "Tutorial 2"}
{"t": 3.0, "touch": "down", "x": 540, "y": 700}
{"t": 14.0, "touch": "up", "x": 540, "y": 700}
{"t": 16.0, "touch": "down", "x": 540, "y": 700}
IN
for run in 1 2; do
  "$railhop" --headless --level 1 --seconds 30 --save-dir "$work/save$run" --input "$work/level1.jsonl" \
    --audio-out "$work/run$run.wav" > /dev/null || fail "run $run failed"
done
cmp -s "$work/run1.wav" "$work/run2.wav" || fail "two runs of the same input sound different"

# 30 s at 44.1 kHz in whole blocks of 256 frames, 4 bytes a frame, behind the 44-byte header.
size="$(stat -c %s "$work/run1.wav")"
[ "$size" -eq $((44 + 1323000 / 256 * 256 * 4)) ] || fail "the WAV has $size bytes, not 30 s of sound"
od -An -tx1 -j44 -N2000000 "$work/run1.wav" | tr -d ' \n0' | grep -q . || fail "the WAV is silent"

hash="$(sha256sum "$work/run1.wav" | cut -d' ' -f1)"
if [ "${RAILHOP_UPDATE_WAV_HASH:-}" = 1 ]; then
  echo "$hash" > "$expected_file"
  exit 0
fi
expected="$(cat "$expected_file")"
[ "$hash" = "$expected" ] || fail "level 1 sounds different from the recorded mix ($hash, recorded $expected)"
