#!/usr/bin/env bash
# The Windows executable checks what a Windows program saves: code page 866
# with CR LF from the console, Windows-1251 from a file, UTF-8 with a byte
# order mark and CR LF, UTF-16; from standard input (a file or a pipe) and from
# a file named in Russian.
# Usage: check_saved_output_test.sh FIXTURES WINDOWS_COMMAND...
set -euo pipefail
fixtures=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\xEF\xBB\xBF' >"$work/bom.txt"
sed 's/$/\r/' "$fixtures/double_cout.txt" >>"$work/bom.txt"
cp "$fixtures/float_printf_cp1251.txt" "$work/вывод.txt"
# UTF-16 whose first line starts with a capital К, bytes 1A 04: 1A ends the
# input of a stream read as text.
{
  printf '\xFF\xFE'
  { printf 'Контрольный вывод\n' && cat "$fixtures/double_cout.txt"; } |
    sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE
} >"$work/utf16.txt"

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
piped() {
  local file=$1
  shift
  cat "$file" | "$@"
}
expect_match "UTF-16 with 1A in the first line, through a pipe" piped "$work/utf16.txt" "$@" check 3
# wine sees this machine's files on drive Z:.
expect_match "Windows-1251 from a file named in Russian" "$@" check 3 "Z:$work/вывод.txt"
exit "$status"
