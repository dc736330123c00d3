#!/usr/bin/env bash
# Tables and checks at a course's parameters: the options as students type
# them, the refusals, the course file's numbering, and students' programs of
# other courses checked (in the sandbox) with their parameters and without.
#   course_command_test.sh SERIESLAB_EXE COURSE_FIXTURES
set -u
exe=$(realpath "$1")
fixtures=$(realpath "$2")
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

# run EXPECTED_STATUS ARGS...: the output in $work/out, the errors in $work/err.
run() {
  local expected=$1
  shift
  "$exe" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  [ "$status" -eq "$expected" ] || fail "serieslab $* ends with $status, not $expected: $(cat "$work/err")"
}
has() { grep -qF -- "$2" "$work/$1" || fail "$1 of the last command lacks '$2'"; }

# The parameters as typed; the header says what the course changed.
run 0 table 26 --b 2*pi --rows 5 --n 12
has out "Таблица значений функции sin(x):"
has out "параметры курса; в каталоге N=9 строк=11"
has out "a=0 b=6.28319 E=0.001000000 N=12 N0=0 строк=5"
[ "$(grep -c '^X=' "$work/out")" -eq 5 ] || fail "five rows asked for, $(grep -c '^X=' "$work/out") printed"
# A table longer than the screen: every row once, under its heading.
run 0 table 3 --rows 100 --terms
[ "$(head -1 "$work/out")" = "Таблица значений функции 1/(1+x*x):" ] || fail "100 rows: $(head -1 "$work/out")"
[ "$(grep -c '^X=.*  terms=[0-9]*$' "$work/out")" -eq 100 ] && [ "$(wc -l <"$work/out")" -eq 104 ] ||
  fail "100 rows with their terms: $(grep -c '^X=.*terms=' "$work/out") of $(wc -l <"$work/out") lines"
[ "$(tail -1 "$work/out" | cut -c1-11)" = "X= 0.900000" ] || fail "the last of 100 rows: $(tail -1 "$work/out")"
run 0 table 37 --a pi/40 --b 0.8 --e 0.0001 --csv
[ "$(head -2 "$work/out" | tail -1 | cut -d, -f2)" = "0.07853982" ] || fail "pi/40 is not a's value: $(head -2 "$work/out")"
# The catalogue's own parameters given as options are the catalogue's table.
run 0 table 3 --a -0.7 --e 0.01
"$exe" table 3 | cmp -s - "$work/out" || fail "table 3 at its own parameters differs from table 3"

# Values that make no table: status 2 and the reason, never a hang.
for bad in "--a 1 --b 0.5|a должно быть меньше b" "--rows 1|строк в таблице может быть от 2" \
           "--n 0|N должно быть больше N0" "--e 0|E должно быть положительным" \
           "--e abc|E должно быть числом" "--b 3|ряд не сходится" "--n 2.5|N должно быть целым"; do
  # shellcheck disable=SC2086
  run 2 table 3 ${bad%%|*}
  has err "${bad#*|}"
done
run 2 table all --a 0.1
has err "для одного варианта"

# Programs of other courses, checked at their parameters in the sandbox.
if command -v bwrap >/dev/null && command -v cc >/dev/null; then
  run 0 check 37 "$fixtures/atan_float.c" --a 0.1 --b 0.8 --n 20 --e 1e-4
  has out "Совпало строк: 11 из 11."
  has out "Параметры курса; в каталоге a=0.15 b=0.95 N=10."
  run 0 check 28 "$fixtures/cos_double.cpp" --a 0.1 --b 1 --n 10 --e 1e-4
  run 1 check 44 "$fixtures/log_skips_last.c" --a 0.1 --b 0.9 --n 40 --e 1e-4
  has out "(se-skips-last-term)"
  # At the catalogue's parameters the right program is wrong throughout.
  run 1 check 37 "$fixtures/atan_float.c"
  # cout's six significant digits; an int factorial that shows nowhere at these x.
  run 0 check 14 "$fixtures/pow3_cout.cpp" --a 0.1 --b 1 --n 15 --e 1e-4
  run 0 check 26 "$fixtures/sin_int_factorial.c" --a 0.1 --b 1 --rows 21 --n 10 --e 1e-4
  # Two mistakes at once, with the parameters given and found.
  for found in "" found; do
    if [ -n "$found" ]; then
      run 1 check "$fixtures/atan_two_mistakes.c"
    else
      run 1 check 37 "$fixtures/atan_two_mistakes.c" --a 0.1 --b 0.8 --n 20 --e 1e-4
    fi
    names=$(grep -o '([a-z-]*)$' "$work/out" | tr '\n' ' ')
    [ "$names" = "(sums-not-reset) (sn-range) " ] || fail "two mistakes ${found:+(found) }named: $names"
  done
  # A course of 21 rows, stepped by (b - a)/10.
  run 1 check 44 "$fixtures/ln_wrong_step.c" --a 0.1 --b 0.9 --rows 21 --n 40 --e 1e-4
  has out "должен меняться на (b − a)/20 = 0.04; строк должно быть 21, у вас 11."

  # A course file with its own numbering, used by a group check.
  cp "$fixtures"/*.c "$fixtures"/*.cpp "$fixtures"/*.csv "$work/"
  run 0 table 12 --course "$work/course.csv"
  has out "a=0.1 b=1.0 E=0.000100000 N=10 N0=0"
  run 1 check --group "$work/roster.csv" --course "$work/course.csv" --csv "$work/results.csv"
  has out "Анна"
  grep -A1 '^Анна  *5  сдано, 11 из 11' "$work/out" |
    grep -q '^    параметры курса: a=0.1 b=0.8 E=0.000100000 N=20 N0=0$' ||
    fail "Анна's lines: $(grep -A1 Анна "$work/out")"
  grep -A2 '^Вера  *7  не сдано, 0 из 11' "$work/out" | grep -q '(se-skips-last-term)$' ||
    fail "Вера's lines: $(grep -A2 Вера "$work/out")"
  has out "в файле курса нет варианта 99"
  has results.csv ";параметры;"
  has results.csv "a=0.1 b=1.0 E=0.000100000 N=10 N0=0"
fi

# The variant found from the output itself, without K.
run 0 check "$fixtures/atan_output.txt"
[ "$(head -1 "$work/out")" = "Вариант не указан: похоже на вариант 37 каталога: a=0.1 b=0.8 N=20 E=0.0001." ] ||
  fail "the search says: $(head -1 "$work/out")"
has out "Совпало строк: 11 из 11."
run 0 check "$fixtures/atan_output.txt" --json
has out '"Вариант не указан: похоже на вариант 37 каталога'
run 0 check "$fixtures/atan_output.txt" --course "$fixtures/course.csv"
has out "похоже на вариант 5 курса (37 каталога)"
# The same function and series in two entries: asked for, never guessed.
run 2 check "$fixtures/artanh_output.txt"
has err "вывод подходит к нескольким вариантам каталога: 47, 50; укажите его"
if command -v bwrap >/dev/null && command -v cc >/dev/null; then
  run 1 check "$fixtures/log_skips_last.c"
  has out "похоже на вариант 44 каталога: a=0.1 b=0.9 N=40 E=0.0001."
  has out "(se-skips-last-term)"
fi

# A long table: x drifts in float past b = 3 on its last row, and SE takes more
# terms than any catalogue table at some x; found and checked all the same.
"$exe" table 0 --rows 1000 | tail -1000 >"$work/long.txt"
run 0 check "$work/long.txt"
has out "похоже на вариант 0 каталога: a=0.1 b=3 N=1500 E=0.000001 строк=1000."
has out "Совпало строк: 1000 из 1000."

# Roster lines without a variant: found from each output, or asked for.
run 1 check --group "$fixtures/roster_unnumbered.csv" --course "$fixtures/course.csv"
grep -A1 '^Анна  *—  сдано, 11 из 11$' "$work/out" |
  grep -q '^    вариант не указан: похоже на вариант 5 курса (37 каталога): a=0.1 b=0.8$' ||
  fail "Анна's lines: $(grep -A2 Анна "$work/out")"
grep -A1 '^Борис  *—  не проверено$' "$work/out" |
  grep -q '^    вариант не указан, а по выводу его не узнать: ни один вариант курса' ||
  fail "Борис's lines: $(grep -A2 Борис "$work/out")"

# A broken course file names the line and the field.
printf 'variant;entry;N\n1;3;20\n2;3;many\n' >"$work/broken.csv"
run 2 table 1 --course "$work/broken.csv"
has err "строка 3, поле «N»: N должно быть целым числом, а не 'many'"
run 2 table 3 --course "$work/broken.csv" --n 5
run 2 table 4 --course "$fixtures/course.csv"
has err "в файле курса нет варианта '4'"

finish "course: all cases pass"
