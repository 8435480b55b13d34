#!/usr/bin/env bash
# A headless run of another screen shape draws its screenshot at that shape: the PNG's
# header holds the width and height --size asked for.
#   headless_size.sh POISE WORK_DIR
set -u
poise=$1; work=$2
rm -rf -- "$work" && mkdir -p -- "$work" || exit 1
export XDG_STATE_HOME=$work/state XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
fail=0
for size in 405x720 1280x400; do
  shot=$work/shot-$size.png
  out=$("$poise" --headless --frames 3 --size "$size" --screenshot "$shot" 2>&1) || {
    echo "headless_size: --size $size failed: $out"; fail=1; continue; }
  # Width and height are the big-endian words at bytes 16 and 20 of the IHDR chunk.
  got=$(od -An -tu1 -j16 -N8 "$shot" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  if [ "$got" != "$size" ]; then echo "headless_size: --size $size drew a $got picture"; fail=1; fi
done
[ $fail -eq 0 ] && echo "headless_size: each screenshot at the size asked for"
exit $fail
