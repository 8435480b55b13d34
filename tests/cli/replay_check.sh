#!/usr/bin/env bash
# Replays of the built-in player's runs: each STATE folder is one that a run of the player
# recorded into (every shipped stage, every puzzle, a person's hand with its defeats). For
# each, every replay file holds the run from its start up to its own attempt, so each must
# start as the last one does and its input be the start of the last one's; the last one is
# then played whole and must end every attempt with the hash its own file recorded, and
# its own with its result line; the first is played alone as well. Then a broken, cut,
# foreign, newer or other-content file is refused with a line naming it (exit 1), and the
# same run made twice prints the same lines, hashes included.
#   replay_check.sh POISE WORK_DIR STATE...
set -u
poise=$1; work=$2; shift 2
rm -rf -- "$work" && mkdir -p -- "$work" && work=$(cd "$work" && pwd)
fail() { echo "$1"; [ -f "$work/stderr.log" ] && { echo "--- stderr"; tail -20 "$work/stderr.log"; }; exit 1; }
play() { "$poise" --headless --replay "$1" >"$work/stdout.txt" 2>"$work/stderr.log"; }

for state in "$@"; do
  mapfile -t files < <(ls "$state"/poise/replays/attempt-*.json 2>/dev/null | sort)
  [ "${#files[@]}" -gt 0 ] || fail "no replays in $state/poise/replays"
  last=${files[-1]}
  jq -e '.attempt' "$last" >/dev/null || fail "$last holds no attempt"
  [ "$(jq '.attempt' "$last")" -eq "${#files[@]}" ] || fail "$last is attempt $(jq .attempt "$last") of ${#files[@]} files"
  jq -r .input "$last" | base64 -d >"$work/last.bin" || fail "$last: input is not base64"
  [ "$(jq -cS '[.seed,.content,.start,.version]' "${files[@]}" | sort -u | wc -l)" -eq 1 ] ||
    fail "$state: the files do not all start as $last does"
  i=0
  while read -r input; do
    base64 -d <<<"$input" >"$work/this.bin"
    cmp -s -n "$(stat -c %s "$work/this.bin")" "$work/this.bin" "$work/last.bin" ||
      fail "${files[$i]}'s input is not where $last's starts"
    i=$((i + 1))
  done < <(jq -r .input "${files[@]}")
  [ "$i" -eq "${#files[@]}" ] || fail "$state: read $i inputs of ${#files[@]} files"
  # Played whole, the last file meets every attempt as its own file recorded it.
  play "$last" || fail "playing $last failed"
  [ "$(jq -cS . "$work/stdout.txt")" = "$(jq -cS .result "$last")" ] || fail "$last ended with $(cat "$work/stdout.txt"), recorded $(jq -c .result "$last")"
  grep -o 'attempt [0-9]* of the recording: {.*}' "$work/stderr.log" | sed 's/^[^{]*//' | jq -r .hash >"$work/played"
  jq -r .hash "$work/stdout.txt" >>"$work/played"
  jq -r .result.hash "${files[@]}" >"$work/recorded"
  cmp -s "$work/played" "$work/recorded" || fail "$state: the hashes played differ from the files': $(diff "$work/recorded" "$work/played" | head -5)"
  play "${files[0]}" || fail "playing ${files[0]} alone failed"
  [ "$(jq -cS . "$work/stdout.txt")" = "$(jq -cS .result "${files[0]}")" ] || fail "${files[0]} ended otherwise than recorded"
  echo "ok: $state: ${#files[@]} attempts, $(stat -c %s "$last") bytes for the whole run"
  sample=${files[0]}
done

# What is refused, and how it says so (exit 1, the file named).
expect() {  # expect FILE TEXT [played]: a file that plays prints what it reached
  "$poise" --headless --replay "$1" >"$work/stdout.txt" 2>"$work/stderr.log"
  local got=$?
  [ "$got" -eq 1 ] || fail "--replay $1: exit $got, wanted 1"
  grep -qF -- "$2" "$work/stderr.log" || fail "--replay $1: stderr lacks: $2"
  [ $# -gt 2 ] || [ ! -s "$work/stdout.txt" ] || fail "--replay $1 printed a result: $(cat "$work/stdout.txt")"
}
head -c 300 "$sample" >"$work/cut.json"
expect "$work/cut.json" "$work/cut.json: not a whole JSON object"
printf '{"scenes":["Scenes/Boot"]}' >"$work/foreign.json"
expect "$work/foreign.json" "$work/foreign.json: field \"format\": not a replay of this game"
head -c 4096 /dev/urandom >"$work/noise.json"
expect "$work/noise.json" "$work/noise.json: not a whole JSON object"
jq -c '.version = 2' "$sample" >"$work/newer.json"
expect "$work/newer.json" "field \"version\": recorded as version 2; this poise plays version 1 only"
jq -c '.content = ("0" * 64)' "$sample" >"$work/other.json"
expect "$work/other.json" "$work/other.json: field \"content\": recorded with other content"
jq -c '.input = "AAAA"' "$sample" >"$work/broken.json"
expect "$work/broken.json" "$work/broken.json: field \"input\": frame 0 (byte 1): a frame number that does not move on"
jq -c '.result.hash = ("f" * 64)' "$sample" >"$work/tampered.json"
expect "$work/tampered.json" "ended otherwise than recorded" played
expect "$work/none.json" "$work/none.json"

# The same run twice: the same lines, hashes and all.
for n in 1 2; do
  rm -rf "$work/run$n" && mkdir -p "$work/run$n"
  XDG_STATE_HOME=$work/run$n "$poise" --headless --autoplay --stages 2 >"$work/run$n.txt" 2>>"$work/stderr.log" || fail "run $n failed"
done
grep -q '"hash":"[0-9a-f]\{64\}"' "$work/run1.txt" || fail "no hash in: $(cat "$work/run1.txt")"
cmp -s "$work/run1.txt" "$work/run2.txt" || fail "two runs differ: $(diff "$work/run1.txt" "$work/run2.txt")"
echo "ok: refusals and two equal runs"
