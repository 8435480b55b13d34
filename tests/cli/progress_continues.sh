#!/usr/bin/env bash
# Saved progress across launches: the built-in player plays three stages, and a second launch
# with the same state folder plays on from the fourth; a puzzle solved in between does not
# move the stage on, and the puzzles keep their own place.
#   progress_continues.sh POISE STATE_DIR
set -u
poise=$1; state=$2
rm -rf -- "$state" && mkdir -p -- "$state"
run() { env XDG_STATE_HOME="$state" POISE_NO_ANALYTICS=1 "$poise" --headless --autoplay "$@" 2>>"$state/stderr.log"; }
fail() { echo "$1"; echo "--- stderr"; cat "$state/stderr.log"; exit 1; }

first=$(run --stages 3) || fail "first run failed"
[ "$(echo "$first" | head -1)" != "" ] || fail "first run printed nothing"
echo "$first" | head -1 | grep -qF '"index":0,"id":1,' || fail "first run did not start at stage 1: $first"
puzzle=$(run --mode puzzle --stages 1) || fail "puzzle run failed"
echo "$puzzle" | grep -qF '"mode":"puzzle","index":0,' || fail "puzzle mode did not start at its first puzzle: $puzzle"
second=$(run --stages 3) || fail "second run failed"
echo "$second" | head -1 | grep -qF '"index":3,"id":4,' || fail "second run did not continue from stage 4: $second"
echo "$second" | tail -1 | grep -qF '"index":5,"id":6,' || fail "second run did not end at stage 6: $second"
puzzle2=$(run --mode puzzle --stages 1) || fail "second puzzle run failed"
echo "$puzzle2" | grep -qF '"mode":"puzzle","index":1,' || fail "puzzle mode did not continue at its second puzzle: $puzzle2"
grep -q '"current": 6' "$state/poise/progress.json" || fail "progress.json does not hold stage place 6: $(cat "$state/poise/progress.json")"
echo "ok: stages 1-3, then 4-6; puzzles 1 then 2"
