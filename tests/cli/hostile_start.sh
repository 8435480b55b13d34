#!/usr/bin/env bash
# Starts the game headless (with a screenshot, so the GL context, the program cache and the
# driver's cache are all met) in a home of its own made hostile in one way, and checks that
# it reaches the lobby, exits 0 and says what it refused. Nothing is mounted and nothing
# leans on permission bits (CI runs as root): an unwritable folder is one below a regular
# file, a full disk is a file size limit.
#   hostile_start.sh POISE CASE [CRASH_SHIM]
set -u
poise=$1; case=$2; shim=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state
mkdir -p "$HOME"
unset POISE_NO_ANALYTICS POISE_FONT MESA_SHADER_CACHE_DISABLE MESA_GLSL_CACHE_DISABLE MESA_SHADER_CACHE_DIR
state=$XDG_STATE_HOME/poise
programs=$XDG_CACHE_HOME/poise/programs
args=(--headless --frames 30 --screenshot "$work/shot.png")
want_status=0; want_err=(); lobby=1

run() { timeout 120 "$poise" "${args[@]}" "$@" >"$work/out" 2>"$work/err"; echo $?; }

# plant FAULT PATH: puts the fault where a file belongs.
plant() {
  rm -rf "$2"; mkdir -p "$(dirname "$2")"
  case $1 in
    folder) mkdir -p "$2/inside" ;;
    fifo) mkfifo "$2" ;;
    device) ln -s /dev/zero "$2" ;;
    huge) truncate -s 1G "$2" ;;
    garbage) printf 'not what belongs here\377\376' >"$2" ;;
  esac
}

# A first run fills the program cache, for the cases that spoil its entries.
prime() {
  local got; got=$(run)
  [ "$got" -eq 0 ] || { echo "priming run exited $got"; cat "$work/err"; exit 1; }
  ls "$programs"/*.bin >/dev/null 2>&1 || { echo "priming run left no program cache in $programs"; exit 1; }
}

font=/usr/share/fonts/truetype/nanum/NanumGothic.ttf
case $case in
  cache-full)
    # Every file is limited to 1 MB: the driver's cache index alone is larger.
    ulimit -f 1024
    want_err=("[Cache] running without the program cache" "the driver's shader cache") ;;
  cache-not-a-folder)
    printf x >"$work/cache-file"; export XDG_CACHE_HOME=$work/cache-file
    want_err=("[Cache] running without") ;;
  cache-below-a-file)
    printf x >"$work/cache-file"; export XDG_CACHE_HOME=$work/cache-file/below
    want_err=("[Cache] running without") ;;
  cache-entry-folder|cache-entry-fifo|cache-entry-device|cache-entry-huge)
    prime
    for f in "$programs"/*.bin; do plant "${case#cache-entry-}" "$f"; done
    want_err=("[ProgramCache] skipped $programs/") ;;
  state-fifo|state-folder|state-device)
    plant "${case#state-}" "$state/analytics-events.jsonl"
    plant "${case#state-}" "$state/crash-report.log"
    want_err=("[Analytics.Initialize] no event file: $state/analytics-events.jsonl: refused"
              "cannot write the crash report ($state/crash-report.log: refused") ;;
  state-not-a-folder)
    printf x >"$work/state-file"; export XDG_STATE_HOME=$work/state-file
    want_err=("[Analytics.Initialize] no event file" "cannot write the crash report") ;;
  font-missing)
    export POISE_FONT=$work/no-such-font.ttf
    want_err=("POISE_FONT=$POISE_FONT is not used (no such file)") ;;
  font-folder|font-fifo|font-garbage)
    export POISE_FONT=$work/font.ttf; plant "${case#font-}" "$POISE_FONT"
    want_err=("[Font] refused $POISE_FONT" "POISE_FONT=$POISE_FONT is not used") ;;
  font-third)
    export POISE_FONT=$work/font.ttf
    head -c $(( $(stat -c %s "$font") / 3 )) "$font" >"$POISE_FONT"
    want_err=("[Font] refused $POISE_FONT: cut off" "POISE_FONT=$POISE_FONT is not used") ;;
  log-full)
    args+=(--log-file /dev/full)
    want_err=("cannot write the log file /dev/full (No space left on device)") ;;
  crash-at-start)
    # Crashes while the caches are tried, long before the game's own objects exist.
    [ -n "$shim" ] || { echo "crash-at-start needs the shim"; exit 2; }
    export LD_PRELOAD=$shim ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0"
    want_status=134; lobby=0 ;;
  *) echo "unknown case $case"; exit 2 ;;
esac

got=$(run)
unset LD_PRELOAD
status=0
if [ "$got" -ne "$want_status" ]; then echo "exit status $got, wanted $want_status"; status=1; fi
if [ "$lobby" = 1 ] && ! grep -qF "[IngameSceneMain.ChangeState] None -> Lobby" "$work/err"; then
  echo "the lobby was not reached"; status=1
fi
for text in "${want_err[@]+"${want_err[@]}"}"; do
  if ! grep -qF -- "$text" "$work/err"; then echo "stderr lacks: $text"; status=1; fi
done
case $case in
  cache-entry-*)
    for f in "$programs"/*.bin; do [ -f "$f" ] && [ ! -L "$f" ] || { echo "not replaced: $f"; status=1; }; done ;;
  crash-at-start)
    if ! grep -qF "poise: fatal signal SIGABRT" "$state/crash-report.log" 2>/dev/null; then
      echo "no trace in $state/crash-report.log"; status=1
    fi ;;
esac
if [ $status -ne 0 ]; then echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; fi
exit $status
