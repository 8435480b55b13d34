#!/usr/bin/env bash
# Installs the build into a fresh prefix and plays from there, as a player who installed
# the game would: from a folder of no meaning to it, with no content named on the command
# line or in the environment.
#   install_check.sh CMAKE BUILD_DIR
# The installed executable must find the installed content (the validation names it) and
# nothing else: with that content moved away it must fail for want of content, though the
# source tree it was built from is still on disk. A program that quietly fell back on the
# source tree would pass the first runs and fail this one.
set -u
cmake=$1; build=$2
prefix=$(mktemp -d); work=$(mktemp -d)
trap 'rm -rf "$prefix" "$work"' EXIT
fail() { echo "install_check: $*"; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install failed"; }
for f in bin/poise share/poise/content/scenes.json share/poise/content/UI/Art/AppIcon.png \
         share/applications/poise.desktop share/metainfo/io.github.poise_game.poise.metainfo.xml \
         share/icons/hicolor/scalable/apps/poise.svg share/icons/hicolor/256x256/apps/poise.png \
         share/man/man6/poise.6; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/poise" ] || fail "bin/poise is not executable"

cd "$work" || fail "no working folder"
poise=(env -u POISE_CONTENT POISE_NO_ANALYTICS=1 XDG_STATE_HOME="$work/state" "$prefix/bin/poise")
content="$prefix/share/poise/content"

out=$("${poise[@]}" --validate-content 2>&1) || fail "--validate-content failed: $out"
grep -qF "validate-content: 0 problem(s) in $content" <<<"$out" || fail "did not validate the installed content: $out"
out=$("${poise[@]}" --headless --frames 30 2>&1) || fail "--headless --frames 30 failed: $out"
grep -qF "[IngameSceneMain.ChangeState] None -> Lobby" <<<"$out" || fail "the installed game did not reach the lobby: $out"

mv "$content" "$prefix/share/poise/moved"
out=$("${poise[@]}" --headless --frames 30 2>&1); status=$?
[ "$status" -eq 1 ] || fail "ran with its installed content moved away (status $status), so it found content elsewhere: $out"
grep -qF "poise: no content folder found (there is none at $content)" <<<"$out" || fail "no clear line for missing content: $out"
# The content may still be given by hand.
out=$("${poise[@]}" --validate-content --content "$prefix/share/poise/moved" 2>&1) || fail "--content did not serve: $out"
echo "install_check: installed into a fresh prefix and played from it"
