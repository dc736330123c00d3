#!/usr/bin/env bash
# The Windows executable checks what a Windows program saves: code page 866
# with CR LF from the console, Windows-1251 from a file, UTF-8 with a byte
# order mark and CR LF; from standard input and from a file named in Russian.
# Usage: check_saved_output_test.sh FIXTURES WINDOWS_COMMAND...
set -euo pipefail
fixtures=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\xEF\xBB\xBF' >"$work/bom.txt"
sed 's/$/\r/' "$fixtures/double_cout.txt" >>"$work/bom.txt"
cp "$fixtures/float_printf_cp1251.txt" "$work/вывод.txt"

status=0
expect_match() {
  local what=$1 out
  shift
  if out=$("$@" 2>&1); then
    echo "ok: $what"
  else
    echo "FAIL: $what: exit status $?"
    echo "$out" | head -20
    status=1
  fi
}
expect_match "code page 866, CR LF" "$@" check 3 <"$fixtures/float_printf_cp866_crlf.txt"
expect_match "UTF-8 with a BOM, CR LF" "$@" check 3 <"$work/bom.txt"
# wine sees this machine's files on drive Z:.
expect_match "Windows-1251 from a file named in Russian" "$@" check 3 "Z:$work/вывод.txt"
exit "$status"
