#!/usr/bin/env bash
# Runs each S1 variant 15 times and prints the median, min and max frames per second.
# Usage: bench/s1/run-variants.sh [path/to/railhop] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
railhop=${1:-$here/../../build/release/railhop}
runs=${2:-15}
layout=$here/s1-layout.json

variant() {
  local name=$1; shift
  local fps=()
  for _ in $(seq "$runs"); do
    fps+=("$("$railhop" bench s1 --layout "$layout" "$@" | tail -n 1 | sed 's/.*fps=//')")
  done
  printf '%s\n' "${fps[@]}" | sort -n | awk -v name="$name" '
    { v[NR] = $1 }
    END { printf "%-12s median %7d fps   min %7d   max %7d   (%d runs)\n", name, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}

"$railhop" bench s1 --layout "$layout" | head -n -1
variant "8 wagons"
variant "50 wagons" --wagons 50
variant "0 dynamic" --dynamic 0
variant "no sleep" --no-sleep
