#!/usr/bin/env bash
# `serieslab check --group` end to end: the lines, summary and CSV of the
# fixture group, every student's status against a single check of the same
# file, the exit statuses, and the progress bar only on a terminal.
#   group_command_test.sh SERIESLAB_EXE GROUP_FIXTURES
set -u
exe=$(realpath "$1")
fixtures=$2
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

cd "$fixtures" || exit 1

# The fixture group: lines and summary on stdout, the malformed line among
# them, in its place.
# The fixture's files lie beside the roster's folder: allowed here.
timeout 60 "$exe" check --group roster.csv --allow-outside --csv "$work/out.csv" >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "fixture group: status $?, expected 1"
diff -u expected.txt "$work/out" || fail "fixture group: the lines differ from expected.txt"
diff -u expected.csv "$work/out.csv" || fail "fixture group: the CSV differs from expected.csv"
[ ! -s "$work/err" ] || fail "fixture group: stderr $(cat "$work/err")"

# The results are never written over the roster or a file it names, under
# any name; the refusal comes before anything is checked.
cp roster.csv "$work/roster_copy.csv"
ln "$work/roster_copy.csv" "$work/roster_link.csv"
for out in roster.csv ./roster.csv ../group/utf16_powershell.txt ../check/empty.txt; do
  before=$(md5sum <"$out")
  "$exe" check --group roster.csv --csv "$out" >"$work/out" 2>"$work/err"
  [ $? -eq 2 ] || fail "--csv $out: status $?, expected 2"
  [ "$(md5sum <"$out")" = "$before" ] || fail "--csv $out: the file was written over"
  [ ! -s "$work/out" ] || fail "--csv $out: checked anyway: $(cat "$work/out")"
  grep -q "^serieslab check: --csv '$out': это \(сам список\|файл студента\)" "$work/err" ||
    fail "--csv $out: stderr $(cat "$work/err")"
done
(cd .. && "$exe" check --group "$work/roster_link.csv" --csv "$work/roster_copy.csv" >/dev/null 2>&1)
[ $? -eq 2 ] || fail "--csv a hard link of the roster: not refused"

# A --csv that could not be written at the end (a folder by its name, a
# folder that is not there) is refused before the run, not after it.
mkdir -p "$work/results.csv"
for out in "$work/results.csv" "$work/absent/results.csv"; do
  "$exe" check --group roster.csv --csv "$out" >"$work/out" 2>"$work/err"
  [ $? -eq 2 ] || fail "--csv $out: status $?, expected 2"
  [ ! -s "$work/out" ] || fail "--csv $out: checked anyway: $(cat "$work/out")"
  grep -q "^serieslab check: не удаётся записать '$out': \(это папка, а не файл\|нет такой папки\|нет такого файла\); группа не проверялась" \
    "$work/err" || fail "--csv $out: stderr $(cat "$work/err")"
done
[ -z "$(find "$work" -name '*.serieslab-*')" ] || fail "the trial file is left: $(find "$work" -name '*.serieslab-*')"

# An output file is whole or as it was: a write cut short (here by a file
# size limit, as a full disk would cut it) leaves the old file.
printf 'old results\n' >"$work/kept.csv"
printf 'old picture\n' >"$work/kept.svg"
(
  ulimit -f 1
  trap '' XFSZ
  "$exe" check --group roster.csv --csv "$work/kept.csv" >/dev/null 2>"$work/err"
  [ $? -eq 2 ] || echo "check: status $?"
  "$exe" plot 3 --svg "$work/kept.svg" >/dev/null 2>>"$work/err"
  [ $? -eq 2 ] || echo "plot: status $?"
) >"$work/statuses"
[ ! -s "$work/statuses" ] || fail "writes cut short: $(cat "$work/statuses")"
[ "$(cat "$work/kept.csv")" = "old results" ] || fail "a failed --csv damaged the old file"
[ "$(cat "$work/kept.svg")" = "old picture" ] || fail "a failed --svg damaged the old file"
[ "$(grep -c "не удаётся записать" "$work/err")" -eq 2 ] || fail "writes cut short: stderr $(cat "$work/err")"
[ "$(find "$work" -name 'kept.*.*' | wc -l)" -eq 0 ] || fail "temporary files left: $(ls "$work")"
if ! { "$exe" plot 3 --svg "$work/kept.svg" >/dev/null && grep -q "^<svg" "$work/kept.svg"; }; then
  fail "plot --svg over an old file: $(head -c 100 "$work/kept.svg")"
fi

# A FIFO, a device and a folder in the file column are those students' errors;
# nothing waits for them, and the others are checked.
mkfifo "$work/fifo.txt"
mkdir -p "$work/folder.txt"
printf 'name;entry;file\nA;3;check/double_cout.txt\nF;3;fifo.txt\nT;3;/dev/zero\nD;3;folder.txt\nS;3;-\nB;3;check\\double_cout.txt\n' >"$work/odd.csv"
mkdir -p "$work/check" && cp ../check/double_cout.txt "$work/check/"
timeout 20 "$exe" check --group "$work/odd.csv" --allow-outside >"$work/out" 2>"$work/err"
[ $? -eq 1 ] || fail "files that are not regular: status $?: $(cat "$work/out" "$work/err")"
# Each student's line, and what stands under it.
for expected in "A:сдано" "B:сдано" "F:это канал (FIFO)" "T:это устройство, а не файл" \
  "D:это папка, а не файл" "S:стандартный ввод"; do
  # The reason may be wrapped (its path is the temporary folder's): read as
  # one line.
  grep -A2 "^${expected%%:*} " "$work/out" | tr '\n' ' ' | tr -s ' ' | grep -q "${expected#*:}" ||
    fail "files that are not regular: no '$expected' in $(cat "$work/out")"
done

# Each student's status in the JSON is the exit status of a single check of
# that file (the JSON has one member a line: entry, file, status in order).
"$exe" check --group roster.csv --allow-outside --json >"$work/json" 2>/dev/null
sed -n 's/^   "\(entry\|file\|status\)": "\{0,1\}\([^",]*\)"\{0,1\},\{0,1\}$/\2/p' "$work/json" | paste - - - >"$work/students"
[ "$(wc -l <"$work/students")" -eq 13 ] || fail "JSON: $(wc -l <"$work/students") students, expected 13"
while IFS=$'\t' read -r entry file status; do
  [ "$entry" != null ] || continue  # the roster's line with no entry
  "$exe" check "$entry" "$file" >/dev/null 2>&1 </dev/null
  single=$?
  [ "$single" -eq "$status" ] || fail "$file: status $status in the group, $single alone"
done <"$work/students"

# Everyone passes: 0. A roster that cannot be used: 2, with JSON too.
printf 'name,entry,file\nA,3,check/double_cout.txt\nB,3,utf16_powershell.txt\n' >"$work/pass.csv"
cp utf16_powershell.txt "$work/"
"$exe" check --group "$work/pass.csv" >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "a passing group: status $?: $(cat "$work/out" "$work/err")"
grep -q "^Сдали: 2 из 2.$" "$work/out" || fail "a passing group: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "a passing group: stderr $(cat "$work/err")"
printf 'a;b;c\n' >"$work/no_header.csv"
printf 'name;entry;file\n' >"$work/no_student.csv"
for roster in "$work/absent.csv" "$work/no_header.csv" "$work/no_student.csv"; do
  "$exe" check --group "$roster" --json >"$work/out" 2>"$work/err"
  [ $? -eq 2 ] || fail "$roster: status $?, expected 2"
  grep -q '"status": 2' "$work/out" || fail "$roster: JSON $(cat "$work/out")"
  grep -q "^serieslab check: список " "$work/err" || fail "$roster: stderr $(cat "$work/err")"
done
"$exe" check --group "$work/pass.csv" --csv "$work/absent/out.csv" >/dev/null 2>"$work/err"
[ $? -eq 2 ] || fail "unwritable --csv: status"
grep -q "не удаётся записать .*: нет такой папки" "$work/err" || fail "unwritable --csv: $(cat "$work/err")"
for args in "check --group" "check 3 --group roster.csv" "check 3 x.txt --csv out.csv" \
  "check --group roster.csv --jobs 0" "check --group roster.csv --jobs 2x" \
  "check --group roster.csv --jobs 257" "check 3 x.txt --jobs 2"; do
  # shellcheck disable=SC2086
  "$exe" $args >/dev/null 2>"$work/err" </dev/null
  [ $? -eq 2 ] && grep -qF "(см. serieslab --help)" "$work/err" || fail "$args: no usage error"
done

# The same lines on one thread, and on the one processor taskset leaves.
for runner in "" "taskset -c 0"; do
  command -v ${runner%% *} >/dev/null 2>&1 || [ -z "$runner" ] || continue
  # shellcheck disable=SC2086
  $runner "$exe" check --group roster.csv --allow-outside --jobs 1 >"$work/out" 2>/dev/null
  diff -u expected.txt "$work/out" || fail "${runner:-one thread}: the lines differ from expected.txt"
done

# A large group: a progress bar on a terminal, none into a file.
{
  echo "name;entry;file"
  for i in $(seq 60); do echo "Student $i;3;$fixtures/../check/double_cout.txt"; done
} >"$work/large.csv"
"$exe" check --group "$work/large.csv" --allow-outside >"$work/out" 2>"$work/err"
[ $? -eq 0 ] || fail "large group: status"
[ ! -s "$work/err" ] || fail "progress bar into a file: $(cat -A "$work/err" | head -c 300)"
script -qec "'$exe' check --group '$work/large.csv' --allow-outside >'$work/out2'" "$work/tty" >/dev/null
grep -q "Проверено 60 из 60 \[#\{40\}\]" "$work/tty" || fail "no progress bar on a terminal: $(cat -A "$work/tty" | head -c 300)"
cmp -s "$work/out" "$work/out2" || fail "the lines differ with a progress bar"

finish "group check command: all cases pass"
