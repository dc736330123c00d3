#!/usr/bin/env bash
# The Windows executable on a course site's download: the unpacked folder
# (Cyrillic names) checked with its variants and the worksheet filled, and a
# zip, which this build does not read, refused in words.
# Usage: download_test.sh FIXTURES WINDOWS_COMMAND...
set -euo pipefail
fixtures=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p "download/Иванова Анна_12345_assignsubmission_file_" \
  "download/Петров Пётр_23456_assignsubmission_onlinetext_"
cp "$fixtures/double_cout.txt" "download/Иванова Анна_12345_assignsubmission_file_/вывод.txt"
printf '<p>x SN SE Y</p><p>1 2 3 4</p>' >"download/Петров Пётр_23456_assignsubmission_onlinetext_/onlinetext.html"
printf 'ФИО;Номер;Вариант\r\nИванова Анна;12345;3\r\nПетров Пётр;23456;3\r\n' >variants.csv
printf 'Identifier,"Full name",Grade,"Maximum Grade","Feedback comments"\r\n"Participant 12345","Иванова Анна",,10.00,\r\n"Participant 23456","Петров Пётр",,10.00,\r\n' >sheet.csv
printf 'PK\003\004 not really a zip' >download.zip

status=0
fail() {
  echo "FAIL: $*"
  status=1
}
code=0
"$@" check --group download --roster variants.csv --worksheet sheet.csv --worksheet-out filled.csv \
  --grade pass=10,fail=0 >out.txt 2>err.txt || code=$?
[ "$code" -eq 1 ] || fail "the download: status $code: $(cat out.txt err.txt)"
grep -q "^Иванова Анна .*3  сдано, 11 из 11" out.txt || fail "the output file: $(cat out.txt)"
grep -q "^Петров Пётр .*не сдано, 0 из 11" out.txt || fail "the online text: $(cat out.txt)"
grep -q '^"Participant 12345","Иванова Анна",10,10.00,Сдано: все строки совпадают.'$'\r$' filled.csv ||
  fail "the worksheet: $(cat filled.csv)"
code=0
"$@" check --group download.zip --roster variants.csv >out.txt 2>err.txt || code=$?
[ "$code" -eq 2 ] || fail "a zip: status $code"
grep -q "эта сборка не читает zip-архивы: распакуйте архив и укажите его папку" err.txt ||
  fail "a zip: $(cat err.txt)"
[ "$status" -eq 0 ] && echo "windows download check: all cases pass"
exit "$status"
