#!/usr/bin/env bash
# The committed pictures, models or sounds are exactly what their script makes today: the
# script draws again into a temporary folder and every file must match its committed copy,
# byte for byte, with none missing and none left over. After changing a script, run it and
# commit what it writes.
# Called as: generated_assets_check.sh SOURCE_DIR images|models|sounds
set -euo pipefail
source_dir="$1"
kind="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$source_dir"

# "made": the files the script makes, as paths from the checkout's root; "kept": the ones committed.
case "$kind" in
  images)
    scripts/make-images --list > "$work/made"
    # One process per picture: drawn one after another they take minutes.
    sed 's|.*/||' "$work/made" | xargs -P 4 -n 1 scripts/make-images "$work/out" > /dev/null
    ls assets/images/*.png src/app/web/icon*.png > "$work/kept" ;;
  models | sounds)
    folder="assets/$kind"
    ending=$([ "$kind" = models ] && echo gltf || echo ogg)
    "scripts/make-$kind" "$work/out" > /dev/null
    (cd "$work/out" && ls) | sed "s|^|$folder/|" > "$work/made"
    ls "$folder"/*."$ending" > "$work/kept" ;;
  *) echo "generated_assets_check: unknown kind $kind (images, models or sounds)" >&2; exit 2 ;;
esac

problems=0
report() { echo "generated_assets_check: $*" >&2; problems=$((problems + 1)); }
while read -r path; do
  grep -qxF "$path" "$work/made" || report "$path is committed but scripts/make-$kind no longer makes it"
done < "$work/kept"
while read -r path; do
  if [ ! -f "$path" ]; then
    report "scripts/make-$kind makes $path, which is not committed"
  elif ! cmp -s "$work/out/$(basename "$path")" "$path"; then
    report "$path differs from what scripts/make-$kind makes now"
  fi
done < "$work/made"
[ "$problems" -eq 0 ] || exit 1
echo "generated_assets_check: $kind: the $(wc -l < "$work/made") files are as committed"
