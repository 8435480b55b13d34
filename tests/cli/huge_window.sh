#!/usr/bin/env bash
# Plays in a real X window (a virtual X server of its own) and has the window made far larger
# than a frame can be, as a user's window manager or a script may do. The game must run on,
# say once what it did, keep its window to what it can draw, and keep its memory bounded.
#   huge_window.sh POISE WIDTH HEIGHT [MAX_RSS_MB]
# MAX_RSS_MB is left out where memory is not the program's alone to judge (sanitizer builds).
set -u
poise=$1; want_w=$2; want_h=$3; max_rss_mb=${4:-}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "needs $tool (scripts/setup.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
xvfb_pid=; game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- the game's output"; cat "$work/out" 2>/dev/null; exit 1; }

# -displayfd picks a free display number, so parallel runs never meet.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "the X server did not start"; exit 1; }
export DISPLAY=:$(head -1 "$work/display")

export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
export POISE_NO_SOUND=1 POISE_NO_ANALYTICS=1
mkdir -p "$HOME"
unset SDL_VIDEODRIVER
"$poise" --frames 1000000 >"$work/out" 2>&1 &
game_pid=$!

window=
for _ in $(seq 1 200); do
  window=$(xdotool search --pid "$game_pid" 2>/dev/null | tail -1)
  [ -z "$window" ] && window=$(xdotool search --name . 2>/dev/null | tail -1)
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window showed"
  sleep 0.1
done
[ -n "$window" ] || fail "no window showed within 20 s"
sleep 1

xdotool windowsize "$window" "$want_w" "$want_h"
# The game asks the window back at its next frame; give it a few.
for _ in $(seq 1 50); do
  grep -q "window is more than a frame can be" "$work/out" && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
sleep 1
kill -0 "$game_pid" 2>/dev/null || { wait "$game_pid"; status=$?; game_pid=; fail "the game ended (exit $status) when its window was made ${want_w}x${want_h}"; }
grep -q "a ${want_w}x${want_h} window is more than a frame can be" "$work/out" || fail "no line said the ${want_w}x${want_h} window was made smaller"

eval "$(xdotool getwindowgeometry --shell "$window")"
pixels=$((WIDTH * HEIGHT))
[ "$pixels" -le $((1 << 27)) ] || fail "the window stayed ${WIDTH}x${HEIGHT}"
rss_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")

kill -TERM "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=
[ "$status" -eq 0 ] || fail "the game exited $status on a quit request after the resize"
if [ -n "$max_rss_mb" ] && [ "$rss_kb" -gt $((max_rss_mb * 1024)) ]; then
  fail "memory peaked at $((rss_kb / 1024)) MB with the window made ${want_w}x${want_h} (at most ${max_rss_mb} MB)"
fi
echo "ok: ${want_w}x${want_h} became ${WIDTH}x${HEIGHT}; memory peaked at $((rss_kb / 1024)) MB"
