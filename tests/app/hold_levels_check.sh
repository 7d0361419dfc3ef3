#!/usr/bin/env bash
# Holding alone does not finish levels 3 to 5. The hold-only player gets every chance: a train
# with the coaches for the whole load and fuel to spare, three runs a level. The careful player,
# from the same save, finishes each of them, so what stops the hold player is its holding.
# Called as: hold_levels_check.sh RAILHOP SOURCE_DIR
set -euo pipefail
railhop="$1"
source_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "hold_levels_check: $*" >&2; exit 1; }
cd "$source_dir"

big_train_save() {  # big_train_save DIR: three coaches, room for 12 passengers or 18 goods, 30 fuel
  local dir="$1" key value
  mkdir -p "$dir"
  while read -r key value; do
    "$railhop" progress --save-dir "$dir" set "$key" "$value" > /dev/null
  done <<'EOF'
_coach 3
_CapacityForPassenger 12
_CapacityForGoods 18
_TrainSpeed 30
tut1 0
tut2 0
EOF
}

play() {  # play NAME LEVEL [options...]: the automatic player on one level, from a big-train save
  local name="$1" level="$2"; shift 2
  big_train_save "$work/$name.save"
  set +e
  "$railhop" --headless --autoplay --seed 7 --level "$level" --last-level "$level" --save-dir "$work/$name.save" \
    "$@" > "$work/$name.out" 2> "$work/$name.err"
  echo $? > "$work/$name.status"
  set -e
}

for level in 3 4 5; do
  play "hold$level" "$level" --autoplay-policy hold --attempts 3
  out="$work/hold$level.out"
  if grep -q ": completed in " "$out"; then fail "holding alone completed level $level: $(cat "$out")"; fi
  [ "$(cat "$work/hold$level.status")" = 1 ] || fail "level $level, hold: exit $(cat "$work/hold$level.status"): $(cat "$out" "$work/hold$level.err")"
  grep -q "^autoplay: gave up on level $level after 3 runs" "$out" || fail "level $level, hold: not three runs: $(cat "$out")"

  play "careful$level" "$level" --attempts 1
  grep -q "^autoplay: completed level $level after 1 run" "$work/careful$level.out" ||
    fail "level $level: the careful player did not finish it with the same train: $(cat "$work/careful$level.out" "$work/careful$level.err")"
done

echo "hold_levels_check: ok"
for level in 3 4 5; do sed -n '/^level/p' "$work/hold$level.out"; done
