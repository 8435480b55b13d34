#!/usr/bin/env bash
# The manual page keeps up with the program: its header names the version `poise --version`
# prints, every flag `poise --help` prints and every POISE_ variable the help names or the
# code reads appears in it, and groff, where it is installed, formats it without a warning.
#   man_page_check.sh POISE MAN_PAGE SOURCE_DIR FOLDER...
# (the folders of SOURCE_DIR whose code may read the environment)
set -u
poise=$1; page=$2; src=$3; shift 3
fail=0
help=$("$poise" --help) || { echo "man_page_check: $poise --help failed"; exit 1; }
# Hyphens and other escapes of the roff source, as a reader sees them.
text=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$page")

version=$("$poise" --version)
if ! grep -qF "\"$version\"" "$page"; then
  echo "man_page_check: the header of $page does not name \"$version\""; fail=1
fi

flags=$(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' <<<"$help" | sed -E 's/^[ ,]//' | sort -u)
[ -n "$flags" ] || { echo "man_page_check: no flags read from --help"; exit 1; }
for flag in $flags; do
  if ! grep -qE -- "(^|[^a-z-])${flag}([^a-z-]|$)" <<<"$text"; then
    echo "man_page_check: $page lacks the flag $flag"; fail=1
  fi
done

folders=()
for d in "$@"; do [ -d "$src/$d" ] && folders+=("$src/$d"); done
vars=$( { grep -oE 'POISE_[A-Z_]+' <<<"$help"; grep -rhoE '"POISE_[A-Z_]+"' "${folders[@]}" | tr -d '"'; } | sort -u)
for var in $vars; do
  if ! grep -qE -- "(^|[^A-Z_])${var}([^A-Z_]|$)" <<<"$text"; then
    echo "man_page_check: $page lacks the environment variable $var"; fail=1
  fi
done

if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  if [ -n "$warnings" ]; then echo "man_page_check: groff warns:"; echo "$warnings"; fail=1; fi
fi
[ $fail -eq 0 ] && echo "man_page_check: $(wc -w <<<"$flags") flags and $(wc -w <<<"$vars") variables in $page"
exit $fail
