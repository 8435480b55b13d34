#!/usr/bin/env bash
# Runs a command and checks its exit status, and optionally that its output holds a text,
# that stderr lacks one, or that a path is absent afterwards:
#   expect_exit.sh STATUS [--stdout TEXT|--stderr TEXT|--stderr-lacks TEXT|--absent PATH] -- command args...
set -u
want=$1; shift
grep_out=""; grep_err=""; lacks_err=""; absent=""
while [ "$1" != "--" ]; do
  case "$1" in
    --stdout) grep_out=$2; shift 2 ;;
    --stderr) grep_err=$2; shift 2 ;;
    --stderr-lacks) lacks_err=$2; shift 2 ;;
    --absent) absent=$2; shift 2 ;;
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
if [ -n "$grep_out" ] && ! grep -qF -- "$grep_out" "$out"; then echo "stdout lacks: $grep_out"; status=1; fi
if [ -n "$grep_err" ] && ! grep -qF -- "$grep_err" "$err"; then echo "stderr lacks: $grep_err"; status=1; fi
if [ -n "$lacks_err" ] && grep -qF -- "$lacks_err" "$err"; then echo "stderr holds: $lacks_err"; status=1; fi
if [ -n "$absent" ] && [ -e "$absent" ]; then echo "left behind: $absent"; status=1; fi
if [ $status -ne 0 ]; then echo "--- stdout"; cat "$out"; echo "--- stderr"; cat "$err"; fi
exit $status
