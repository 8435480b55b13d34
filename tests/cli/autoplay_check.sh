#!/usr/bin/env bash
# Runs the built-in player and checks what it reports: exit status 0 and exactly N lines on
# stdout, each a finished attempt of MODE whose score is at least MIN:
#   autoplay_check.sh N MODE MIN -- command args...
set -u
n=$1; mode=$2; min=$3; shift 3
[ "$1" = "--" ] && shift
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
got=$?
status=0
if [ "$got" -ne 0 ]; then echo "exit status $got, wanted 0"; tail -n 5 "$err"; status=1; fi
lines=$(wc -l <"$out")
if [ "$lines" -ne "$n" ]; then echo "stdout has $lines lines, wanted $n"; status=1; fi
awk -v mode="$mode" -v min="$min" '
  index($0, "{\"mode\":\"" mode "\",") != 1 { print "not a " mode " line: " $0; bad = 1; next }
  !match($0, /"score":[0-9.]+/) { print "no score in: " $0; bad = 1; next }
  { s = substr($0, RSTART + 8, RLENGTH - 8) + 0; if (s < min) { print "score " s " below " min ": " $0; bad = 1 } }
  END { exit bad }' "$out" || status=1
if [ "$status" -ne 0 ]; then cat "$out"; fi
exit $status
