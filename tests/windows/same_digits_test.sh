#!/usr/bin/env bash
# The Windows executable prints the same tables, digit for digit, and the same
# catalogue as the native build; line ends aside.
# Usage: same_digits_test.sh NATIVE_PROGRAM WINDOWS_COMMAND...
# where WINDOWS_COMMAND runs the Windows executable (under wine).
set -euo pipefail
native=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for command in "table all --terms" "list" "search sqrt"; do
  # shellcheck disable=SC2086
  "$native" $command >"$work/native"
  # shellcheck disable=SC2086
  "$@" $command | tr -d '\r' >"$work/windows"
  if ! cmp -s "$work/native" "$work/windows"; then
    echo "FAIL: '$command' differs (- native, + Windows):"
    diff -u "$work/native" "$work/windows" | head -40
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "same output for table all --terms, list and search sqrt"
exit "$status"
