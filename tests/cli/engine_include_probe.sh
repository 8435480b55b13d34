#!/usr/bin/env bash
# Proves that the engine library's include path holds no game folder: with exactly the
# include directories the engine compiles with, an engine header resolves and every game
# folder's headers do not.
#   engine_include_probe.sh COMPILER "DIR:DIR:..." SOURCE_DIR GAME_DIR...
set -u
compiler=$1; dirs=$2; source=$3; shift 3
flags=(-std=c++20 -fsyntax-only -x c++)
IFS=':' read -r -a list <<<"$dirs"
for d in "${list[@]}"; do [ -n "$d" ] && flags+=("-I$d"); done
probe=$(mktemp -d); trap 'rm -rf "$probe"' EXIT
status=0

# An engine header compiles: the probe itself is sound.
echo '#include "platform/core/Log.h"' >"$probe/engine.cpp"
if ! "$compiler" "${flags[@]}" "$probe/engine.cpp" 2>"$probe/err"; then
  echo "an engine header does not compile with the engine's include path:"; cat "$probe/err"; exit 1
fi

tried=0
for game in "$@"; do
  header=$(cd "$source" && find "$game" -name '*.h' 2>/dev/null | sort | head -n 1)
  [ -z "$header" ] && continue
  tried=$((tried + 1))
  # From a file inside platform/, as an engine source would name it.
  mkdir -p "$probe/platform/room"
  echo "#include \"$header\"" >"$probe/platform/room/probe.cpp"
  if "$compiler" "${flags[@]}" "$probe/platform/room/probe.cpp" 2>"$probe/err"; then
    echo "the engine's include path reaches the game header $header"; status=1
  elif ! grep -q "No such file or directory" "$probe/err"; then
    echo "including $header failed for another reason:"; cat "$probe/err"; status=1
  fi
done
if [ "$tried" -eq 0 ]; then echo "no game header found to try"; exit 1; fi
[ $status -eq 0 ] && echo "the engine's include path reaches none of $tried game folders"
exit $status
