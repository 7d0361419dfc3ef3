#!/usr/bin/env bash
# The whole game from a fresh save, played by the automatic player: it completes levels 1 to 5 in
# order within a few runs of each, the trace reports every level's start and completion, and the
# same seed plays the same game to the byte. Level 1 alone, without upgrades, is finished on the
# first-launch fuel by a small margin.
# Called as: autoplay_levels_check.sh RAILHOP SOURCE_DIR
set -euo pipefail
railhop="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "autoplay_levels_check: $*" >&2; exit 1; }
cd "$source_dir"

play() {  # play NAME [options...]: a fresh save each time
  local name="$1"; shift
  "$railhop" --headless --autoplay --seed 7 --save-dir "$work/$name.save" --trace "$work/$name.trace" "$@" \
    > "$work/$name.out" 2> "$work/$name.err" || fail "$name: $(cat "$work/$name.out" "$work/$name.err")"
}

play all --attempts 4
for n in 1 2 3 4 5; do
  grep -q "\"progression\":\"Level$n\",\"status\":\"start\"" "$work/all.trace" || fail "no start of level $n"
  grep -q "\"progression\":\"Level$n\",\"status\":\"complete\"" "$work/all.trace" || fail "no completion of level $n"
done
# Levels are played in order: each level's first start comes after the previous completion.
awk '/"status":"complete"/ { match($0, /Level[0-9]+/); done_[substr($0, RSTART + 5, RLENGTH - 5)] = 1 }
     /"status":"start"/ { match($0, /Level[0-9]+/); n = substr($0, RSTART + 5, RLENGTH - 5);
                          if (n > 1 && !done_[n - 1]) { print "level " n " started before level " n - 1 " was completed"; exit 1 } }' \
  "$work/all.trace" || fail "levels out of order"

play again --attempts 4
cmp -s "$work/all.trace" "$work/again.trace" || fail "the same seed gave another trace"

# The first-launch fuel (9) is enough for level 1, but not by much.
play first --last-level 1 --no-upgrades --attempts 1
fuel="$(sed -n 's/^level 1, run 1: completed .*fuel left \([0-9.]*\).*/\1/p' "$work/first.out")"
[ -n "$fuel" ] || fail "level 1 was not completed on its first run: $(cat "$work/first.out")"
awk -v f="$fuel" 'BEGIN { exit !(f > 0 && f < 3) }' || fail "level 1 ended with fuel $fuel: not a small margin"

echo "autoplay_levels_check: ok"
sed -n '/^level\|^autoplay/p' "$work/all.out"
echo "level 1 on the first-launch fuel: $fuel left"
