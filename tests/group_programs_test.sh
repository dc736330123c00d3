#!/usr/bin/env bash
# `serieslab check --group` over a roster of programs' sources: each student
# gets the verdict of `serieslab check K prog.c` alone, identical sources are
# compiled once, the CSV and JSON say how each program ran, and near copies are
# named without changing anyone's verdict. Every program runs in the sandbox.
#   group_programs_test.sh SERIESLAB_EXE PROGRAM_FIXTURES SIMILAR_FIXTURES
set -u
exe=$(realpath "$1")
programs=$(realpath "$2")
similar=$(realpath "$3")
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

command -v bwrap >/dev/null || { echo "bwrap is not installed" >&2; exit 77; }

# The programs run as nobody when the check runs as root: the stand-ins here
# must be theirs to run.
chmod 755 "$work"

# The compiler a student's environment would use, its every call noted by
# strace: it runs in the sandbox, where it can write nothing of ours.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexec %s "$@"\n' "$(command -v cc)" >"$work/bin/cc"
chmod +x "$work/bin/cc"
export SERIESLAB_CC="$work/bin/cc"

mkdir -p "$work/group/a" "$work/group/b"
cd "$work/group" || exit 1
cp "$programs"/*.c "$programs"/*.cpp .
cp right_3.c a/right_3.c # the same bytes in other folders
cp right_3.c b/right_3.c
cp compile_error.c a/compile_error.c
cat >roster.csv <<'EOF'
ФИО;вариант;файл;ввод
Right;3;right_3.c;
Copy A;3;a/right_3.c;
Copy B;3;b/right_3.c;
Mistake;3;mistake_3.c;
Broken;3;compile_error.c;
Broken too;3;a/compile_error.c;
Crash;3;divides_by_zero.c;
Hang;3;hangs_after_rows_3.c;
Reads;3;reads_parameters_3.c;-0.7 0.9 0.01 35
No input;3;reads_parameters_3.c;
Console;3;windows_console_3.cpp;
Missing;3;absent.c;
EOF

# (The leak checker of a sanitizer build cannot work under ptrace: it is off
# for this one run.)
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  strace -f -qq -e trace=execve -e signal=none -o "$work/trace" \
  timeout 120 "$exe" check --group roster.csv --time-limit 1 --csv results.csv --json >out.json 2>err
status=$?
grep -F "execve(\"$work/bin/cc\"" "$work/trace" | grep -vF '"allocation_watch.c"' >"$work/compiled"
[ "$status" -eq 1 ] || fail "group: status $status, expected 1: $(cat err)"

# Identical sources once: right_3.c three times and compile_error.c twice are
# two compilations; the same source with another input is a program of its
# own. Seven C programs in all (the C++ one has a compiler of its own).
compiled=$(wc -l <"$work/compiled")
[ "$compiled" -eq 7 ] || fail "$compiled compilations for 7 distinct C programs: $(cat "$work/compiled")"
# The allocation watch built into each, once for the group.
watches=$(grep -F "execve(\"$work/bin/cc\"" "$work/trace" | grep -cF '"allocation_watch.c"')
[ "$watches" -eq 1 ] || fail "the allocation watch compiled $watches times for the group"

# Each student's status and run against the single check of the same file
# (one line a student: name, file, input, status, end, sandboxed, outcome,
# between bars).
python3 - out.json >students <<'EOF'
import json, sys
roster = {line.split(";")[0]: line.rstrip("\n").split(";")[3]
          for line in open("roster.csv", encoding="utf-8").readlines()[1:]}
for s in json.load(open(sys.argv[1]))["students"]:
    run = s.get("run", {})
    print("|".join([s["name"], s["file"], roster[s["name"]], str(s["status"]),
                     run.get("end", "-"), str(run.get("sandboxed", "-")),
                     run.get("outcome", "-").replace("\n", " ")]))
EOF
[ "$(wc -l <students)" -eq 12 ] || fail "JSON: $(wc -l <students) students, expected 12"
python3 -c 'import json, sys; c = json.load(open(sys.argv[1]))["clusters"]; assert c == [["Right", "Copy A", "Copy B"]], c' out.json ||
  fail "JSON: the three of one program should be a cluster: $(grep -A6 clusters out.json)"
while IFS='|' read -r name file input status end sandboxed outcome; do
  if [ -n "$input" ]; then
    "$exe" check 3 "$file" --time-limit 1 --input "$input" >/dev/null 2>&1 </dev/null
  else
    "$exe" check 3 "$file" --time-limit 1 >/dev/null 2>&1 </dev/null
  fi
  single=$?
  [ "$single" -eq "$status" ] || fail "$name: status $status in the group, $single alone"
  case $end in
    exited | crash | timeout)
      [ "$sandboxed" = True ] || fail "$name: ran outside the sandbox: $outcome" ;;
  esac
  printf '%s\t%s\n' "$name" "$end" >>ends
done <students
cat >expected_ends <<'EOF'
Right	exited
Copy A	exited
Copy B	exited
Mistake	exited
Broken	compile-error
Broken too	compile-error
Crash	crash
Hang	timeout
Reads	exited
No input	exited
Console	exited
Missing	not-started
EOF
diff -u expected_ends ends || fail "the runs' ends differ"

# A compiler's messages name the student's own file, even for a source
# compiled once for two students.
grep -q '"error": "ошибка компиляции:\\ncompile_error.c:6:3: error:' out.json ||
  fail "Broken: $(grep -m1 compile_error.c:6 out.json)"
grep -q '"error": "ошибка компиляции:\\na/compile_error.c:6:3: error:' out.json ||
  fail "Broken too: $(grep -m1 a/compile_error.c:6 out.json)"

# The CSV: the run in words, the sandbox, the near copies (the two files of
# the compile error are the same bytes, but too short to say anything).
for line in "^Copy A;3;a/right_3.c;;сдано;11;11;;;;закончилась;[0-9.]*;да;Right (1.00, почти наверняка списано), Copy B (1.00, почти наверняка списано)" \
  "^Hang;3;hangs_after_rows_3.c;;превышено время;3;11;не хватает строк или есть лишние (rows-missing);.*;;не закончилась вовремя;1[0-9.]*;да;" \
  "^Crash;3;divides_by_zero.c;;ошибка выполнения;1;11;" \
  "^Broken;3;compile_error.c;;ошибка компиляции;;;;\"ошибка компиляции: compile_error.c:6:3: error:.*\";;не компилируется;;;" \
  "^Missing;3;absent.c;;не проверено;;;;не удаётся открыть файл 'absent.c': нет такого файла;;не запустилась;;;"; do
  grep -q "$line" results.csv || fail "CSV lacks $line: $(cat results.csv)"
done

# The text: a line a student within 80 columns, what went wrong below it
# indented, the pairs after the summary.
"$exe" check --group roster.csv --time-limit 1 >out.txt 2>err
[ "$(grep -c '^' out.txt)" -ge 14 ] || fail "text: $(cat out.txt)"
grep -A2 "^Broken  *3  ошибка компиляции$" out.txt | grep -q "^    compile_error.c:6:3: error:" ||
  fail "text: the compile error not under its line: $(cat out.txt)"
grep -q "^Hang  *3  превышено время, 3 из 11, 1[0-9.]* с$" out.txt || fail "text: the hang's line: $(cat out.txt)"
if LC_ALL=C.UTF-8 grep -n -E '^.{81}' out.txt; then fail "text: lines over 80 columns (above)"; fi
grep -q "^Похоже на списанное (не влияет на итог):$" out.txt || fail "text: no pairs: $(cat out.txt)"
grep -q "^  1.00  Right  и  Copy A  — почти наверняка списано$" out.txt || fail "text: no Right and Copy A: $(cat out.txt)"

# Near copies in a group of programs written apart: a disguised copy and a
# copy of the same bytes are found, the others are not, and no verdict moves.
mkdir -p copies/a
for source in s1_float_printf_pow.c s1_medium.c s3_double_functions.c s5_double_while_labels.c \
  e3_double_sum_functions.c; do
  cp "$similar/$source" copies/
done
cp copies/s5_double_while_labels.c copies/a/
cat >copies/roster.csv <<'EOF'
name,entry,file
Original,3,s1_float_printf_pow.c
Disguised,3,s1_medium.c
Apart,3,s3_double_functions.c
Alone,3,e3_double_sum_functions.c
Labels,3,s5_double_while_labels.c
Same bytes,3,a/s5_double_while_labels.c
EOF
"$exe" check --group copies/roster.csv --json --html copies.html >copies.json 2>err
grep -q "Original и Disguised</summary>" copies.html || fail "the page lacks the pair: $(cat copies.html)"
[ "$(grep -o '<div class="program">' copies.html | wc -l)" = 4 ] || fail "the page: two pairs, side by side"
"$exe" check --group copies/roster.csv --html copies/s1_medium.c >/dev/null 2>err
grep -q "^serieslab check: --html 'copies/s1_medium.c': это файл студента Disguised" err ||
  fail "--html over a student's file: $(cat err)"
cmp -s copies/s1_medium.c "$similar/s1_medium.c" || fail "--html wrote over a student's file"
python3 - copies.json <<'EOF' || fail "near copies: $(cat copies.json)"
import json, sys
d = json.load(open(sys.argv[1]))
near = {s["name"]: s["nearCopies"] for s in d["students"]}
assert near == {"Original": ["Disguised"], "Disguised": ["Original"], "Apart": [], "Alone": [],
                "Labels": ["Same bytes"], "Same bytes": ["Labels"]}, near
pairs = {frozenset((p["a"], p["b"])) for p in d["copiedPairs"]}
assert pairs == {frozenset(("Original", "Disguised")), frozenset(("Labels", "Same bytes"))}, pairs
assert all(p["confidence"] == "copied" and p["reasons"] and p["regions"] for p in d["copiedPairs"])
assert d["clusters"] == [], d["clusters"]
EOF
python3 - copies.json >copies_status <<'EOF'
import json, sys
for s in json.load(open(sys.argv[1]))["students"]:
    print(s["file"], s["status"])
EOF
while read -r file status; do
  "$exe" check 3 "copies/$file" >/dev/null 2>&1 </dev/null
  single=$?
  [ "$single" -eq "$status" ] || fail "copies/$file: status $status in the group, $single alone"
done <copies_status

# A group-wide --input is refused: each student's input is in the roster.
"$exe" check --group roster.csv --input 1 >/dev/null 2>err
status=$?
if [ "$status" -ne 2 ] || ! grep -q "столбце input" err; then
  fail "--input with --group: status $status: $(cat err)"
fi

# Where bubblewrap cannot start, the report says so once; the programs still
# run under the limits.
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' >"$work/bin/bwrap"
chmod +x "$work/bin/bwrap"
printf 'name;entry;file\nRight;3;right_3.c\n' >one.csv
PATH="$work/bin:$PATH" "$exe" check --group one.csv --csv one_results.csv >out.txt 2>err
status=$?
[ "$status" -eq 0 ] || fail "without the sandbox: status $status: $(cat out.txt err)"
# Said once under the summary, wrapped within 80 columns.
tr '\n' ' ' <out.txt |
  grep -q " Программы запущены без песочницы: bubblewrap не запустился: bwrap: No permissions" ||
  fail "without the sandbox: $(cat out.txt)"
grep -q ";закончилась;[0-9.]*;\"\?без песочницы: bubblewrap не запустился" one_results.csv ||
  fail "without the sandbox, CSV: $(cat one_results.csv)"

finish "group of programs: all cases pass"
