#!/usr/bin/env bash
# The shipped sounds are what the synthesis script writes, byte for byte: the script is run
# into a fresh folder and every file compared with content/Sounds (and no file more or less).
#   sound_content_check.sh SOURCE_DIR
set -u
src=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$src/scripts/sound_content.py" "$out" || { echo "sound_content_check: the script failed"; exit 1; }
if ! diff -r "$out" "$src/content/Sounds" >/dev/null; then
  echo "sound_content_check: content/Sounds differs from what scripts/sound_content.py writes:"
  diff -rq "$out" "$src/content/Sounds"
  exit 1
fi
echo "sound_content_check: $(ls "$out" | wc -l) sounds as the script writes them"
