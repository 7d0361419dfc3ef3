#!/usr/bin/env bash
# The game's content from a fresh save: the assets validate, and level 1 played with the hold
# (after tapping the two tutorials away) reaches the completed panel on the first-launch fuel,
# with the level's start and completion reported. Level 2 is played the same way with a swipe
# to the left at the start, onto the goods branch.
# Called as: levels_check.sh RAILHOP SOURCE_DIR
set -euo pipefail
railhop="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "levels_check: $*" >&2; exit 1; }
cd "$source_dir"

"$railhop" validate assets > "$work/validate.txt" || fail "assets do not validate: $(cat "$work/validate.txt")"

cat > "$work/level1.jsonl" <<'IN'
{"t": 2.5, "click": "Tutorial 1"}
{"t": 2.7, "click": "Tutorial 2"}
{"t": 3.0, "touch": "down", "x": 540, "y": 700}
IN
"$railhop" --headless --seconds 45 --save-dir "$work/save" --input "$work/level1.jsonl" \
  --trace "$work/level1.trace" --state "$work/level1.state" || fail "level 1 run failed"
grep -q '"kind":"outcome".*"completed":true' "$work/level1.trace" || fail "level 1 was not completed"
grep -q '"progression":"Level1","status":"start"' "$work/level1.trace" || fail "no start of level 1"
grep -q '"progression":"Level1","status":"complete"' "$work/level1.trace" || fail "no completion of level 1"
grep -q '"name":"winPanelCompleted","shown":true' "$work/level1.trace" || fail "no completed panel on level 1"
# The fuel left at the end (the margin of the first-launch fuel).
fuel="$(tr -d " \n" < "$work/level1.state" | sed -n 's/.*"Fuel":\([-0-9.e]*\).*/\1/p')"
awk -v f="$fuel" 'BEGIN { exit !(f > 0 && f < 3) }' || fail "level 1 ended with fuel $fuel: not finishable by a small margin"

cat > "$work/level2.jsonl" <<'IN'
{"t": 2.2, "touch": "down", "x": 540, "y": 700}
{"t": 2.4, "touch": "move", "x": 240, "y": 700, "over": 0.2}
IN
"$railhop" --headless --level 2 --seconds 45 --save-dir "$work/save" --input "$work/level2.jsonl" \
  --trace "$work/level2.trace" || fail "level 2 run failed"
grep -q '"kind":"outcome".*"completed":true' "$work/level2.trace" || fail "level 2 was not completed"
echo "levels_check: ok (level 1 fuel left $fuel)"
