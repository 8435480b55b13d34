#!/usr/bin/env bash
# Runs a validator of the desktop's own (desktop-file-validate, appstreamcli) over a file
# and fails on anything it reports; exits 77 (a skipped test) where the tool is not
# installed, as scripts/setup.sh installs it for CI.
#   validate_with.sh TOOL [ARGS...] FILE
set -u
tool=$1
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "validate_with: $tool is not installed (scripts/setup.sh installs it); skipped"
  exit 77
fi
out=$("$@" 2>&1); status=$?
echo "$out"
# desktop-file-validate exits 0 on hints it prints; anything it prints is a fault here.
if [ $status -ne 0 ] || { [ "$tool" = desktop-file-validate ] && [ -n "$out" ]; }; then
  echo "validate_with: $tool found problems"
  exit 1
fi
