#!/usr/bin/env bash
# The whole game from a fresh save, played twice by the automatic player with one seed: both
# finish level 5 within three runs of each level and leave the same trace to the byte (the order
# of the levels' start and completion events is CommandLine.TheAutomaticPlayerFinishesTheFive...).
# Level 1 alone, without upgrades, is finished on the first-launch fuel by a small margin.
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

play all --attempts 3
grep -q "^autoplay: completed level 5 after " "$work/all.out" || fail "the game was not finished: $(cat "$work/all.out")"
play again --attempts 3
cmp -s "$work/all.trace" "$work/again.trace" || fail "the same seed gave another trace"

# Money runs short by level 3: the player tries the ticket upgrade before every run, and before
# at least one run of level 3 it could not pay for it.
awk '/"kind":"autoplay"/ && /"do":"outcome"/ { ticket = 0 }
     /"kind":"autoplay"/ && /"role":"buyTicket"/ { ticket = 1 }
     /"kind":"autoplay"/ && /"do":"run"/ && /"level":3[,}]/ && !ticket { short = 1 }
     END { exit !short }' "$work/all.trace" || fail "every ticket upgrade was affordable in level 3"

# The first-launch fuel (9) is enough for level 1, but not by much: 0.5 to 2 left.
play first --last-level 1 --no-upgrades --attempts 1
fuel="$(sed -n 's/^level 1, run 1: completed .*fuel left \([0-9.]*\).*/\1/p' "$work/first.out")"
[ -n "$fuel" ] || fail "level 1 was not completed on its first run: $(cat "$work/first.out")"
awk -v f="$fuel" 'BEGIN { exit !(f >= 0.5 && f <= 2) }' || fail "level 1 ended with fuel $fuel: not a small margin"

echo "autoplay_levels_check: ok"
sed -n '/^level\|^autoplay/p' "$work/all.out"
echo "level 1 on the first-launch fuel: $fuel left"
