#!/usr/bin/env bash
# The Windows executable's group check: a roster in UTF-16 without a byte
# order mark, a folder in the file column told as a folder, the results never
# written over the roster under another spelling of its name (Windows names
# are not case-sensitive), and a results file replaced whole.
# Usage: group_test.sh FIXTURES WINDOWS_COMMAND...
set -euo pipefail
fixtures=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$fixtures/double_cout.txt" good.txt
mkdir folder.txt
printf 'ФИО;Вариант;Файл\r\nАнна;3;good.txt\r\nБорис;3;folder.txt\r\n' | iconv -f UTF-8 -t UTF-16LE >roster.csv

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
code=0
"$@" check --group roster.csv --csv results.csv >out.txt 2>err.txt || code=$?
[ "$code" -eq 1 ] || fail "the group: status $code: $(cat out.txt err.txt)"
grep -q "^Анна .*сдано, 11 из 11" out.txt || fail "UTF-16 without a mark: $(cat out.txt)"
grep -A1 "^Борис .*не проверено" out.txt | grep -q "это папка, а не файл" || fail "a folder: $(cat out.txt)"
grep -q "^.\{0,3\}ФИО;Вариант;Файл;итог;" results.csv || fail "results.csv: $(head -c 200 results.csv)"
printf 'old\r\n' >results.csv
"$@" check --group roster.csv --csv results.csv >/dev/null 2>&1 || true
grep -q "Борис" results.csv || fail "results.csv was not replaced: $(cat results.csv)"

before=$(md5sum <roster.csv)
for name in ROSTER.CSV '.\roster.csv' good.txt; do
  code=0
  "$@" check --group roster.csv --csv "$name" >out.txt 2>err.txt || code=$?
  [ "$code" -eq 2 ] || fail "--csv $name: status $code"
  grep -q "результаты не записаны" err.txt || fail "--csv $name: $(cat err.txt)"
done
[ "$(md5sum <roster.csv)" = "$before" ] || fail "the roster was written over"
[ "$status" -eq 0 ] && echo "windows group check: all cases pass"
exit "$status"
