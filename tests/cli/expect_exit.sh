#!/usr/bin/env bash
# Runs a command and checks its exit status, and optionally that its output holds a text
# (or, with --stdout-lines, that exactly N lines of stdout hold it), that stderr lacks one
# (--stdout and --stderr-lacks may be given more than once), that every stdout line holds a
# "score" of at least MIN (the built-in player's lines), or that a path is absent afterwards.
# --state DIR runs the command with a fresh, empty state folder of its own (XDG_STATE_HOME), so
# that no saved progress of another run is where it starts:
#   expect_exit.sh STATUS [--stdout TEXT|--stderr TEXT|--stdout-lines N TEXT|--stderr-lacks TEXT|
#                          --stdout-min-score MIN|--absent PATH|--state DIR] -- command args...
set -u
want=$1; shift
grep_out=(); grep_err=""; lines_n=""; lines_text=""; lacks_err=(); absent=""; min_score=""
while [ "$1" != "--" ]; do
  case "$1" in
    --stdout) grep_out+=("$2"); shift 2 ;;
    --stderr) grep_err=$2; shift 2 ;;
    --stdout-lines) lines_n=$2; lines_text=$3; shift 3 ;;
    --stderr-lacks) lacks_err+=("$2"); shift 2 ;;
    --absent) absent=$2; shift 2 ;;
    --stdout-min-score) min_score=$2; shift 2 ;;
    --state) rm -rf -- "$2" && mkdir -p -- "$2" && export XDG_STATE_HOME=$2; shift 2 ;;
    *) echo "bad option $1"; exit 2 ;;
  esac
done
shift
out=$(mktemp); err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
"$@" >"$out" 2>"$err"
got=$?
status=0
if [ "$got" -ne "$want" ]; then echo "exit status $got, wanted $want"; status=1; fi
for text in "${grep_out[@]+"${grep_out[@]}"}"; do
  if ! grep -qF -- "$text" "$out"; then echo "stdout lacks: $text"; status=1; fi
done
if [ -n "$grep_err" ] && ! grep -qF -- "$grep_err" "$err"; then echo "stderr lacks: $grep_err"; status=1; fi
if [ -n "$lines_n" ]; then
  n=$(grep -cF -- "$lines_text" "$out"); all=$(wc -l <"$out")
  if [ "$n" -ne "$lines_n" ] || [ "$all" -ne "$lines_n" ]; then
    echo "stdout has $n of $all lines with: $lines_text, wanted $lines_n of $lines_n"; status=1
  fi
fi
if [ -n "$min_score" ] && ! awk -v min="$min_score" '
    !match($0, /"score":[0-9.]+/) { print "no score in: " $0; bad = 1; next }
    { s = substr($0, RSTART + 8, RLENGTH - 8) + 0; if (s < min) { print "score " s " below " min ": " $0; bad = 1 } }
    END { exit bad }' "$out"; then
  status=1
fi
for text in "${lacks_err[@]+"${lacks_err[@]}"}"; do
  if grep -qF -- "$text" "$err"; then echo "stderr holds: $text"; status=1; fi
done
if [ -n "$absent" ] && [ -e "$absent" ]; then echo "left behind: $absent"; status=1; fi
if [ $status -ne 0 ]; then echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; fi
exit $status
