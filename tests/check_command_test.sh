#!/usr/bin/env bash
# `serieslab check` end to end: exit statuses, standard input, --json, no
# colours off a terminal, and a message on stderr for every failure.
set -u
exe=$1
fixtures=$2
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

# expect STATUS STDERR-PATTERN ARGS...: runs the check, compares the status and
# looks for the pattern on stderr ("" for an empty stderr).
expect() {
  local status=$1 pattern=$2
  shift 2
  timeout 20 "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "check $*: status $got, expected $status"
  if [ -z "$pattern" ]; then
    [ ! -s "$work/err" ] || fail "check $*: unexpected stderr: $(cat "$work/err")"
  else
    grep -q -- "$pattern" "$work/err" || fail "check $*: stderr lacks '$pattern': $(cat "$work/err")"
  fi
}

expect 0 "" check 3 "$fixtures/float_printf_cp1251.txt"
expect 0 "" check 3 "$fixtures/double_cout.txt" --json
expect 1 "совпало строк: 1 из 11" check 3 "$fixtures/mistake_se_skips_last_term.txt"
expect 2 "пуст" check 3 "$fixtures/empty.txt"
expect 2 "не текст" check 3 "$fixtures/binary_nul.bin"
expect 2 "нет ни одной строки таблицы" check 3 "$fixtures/no_data_row.txt"
# The system's reasons in the program's words.
expect 2 "не удаётся открыть .*: нет такого файла" check 3 "$work/absent.txt"
expect 2 "не удаётся прочитать .*: это папка" check 3 "$work"
cp "$fixtures/empty.txt" "$work/unreadable.txt"
chmod 000 "$work/unreadable.txt"
if ! [ -r "$work/unreadable.txt" ]; then # root reads it anyway
  expect 2 "не удаётся открыть .*: нет прав на чтение" check 3 "$work/unreadable.txt"
fi
expect 2 "варианты пронумерованы от 0 до 55" check 56 "$fixtures/empty.txt"
expect 2 "check ждёт номер варианта" check
expect 2 "нет параметра '--colour'" check 3 --colour

# Standard input, with "-" and without a file.
"$exe" check 3 - <"$fixtures/double_labels.txt" >"$work/out" 2>&1 || fail "check 3 - from stdin"
"$exe" check 3 <"$fixtures/double_labels.txt" >"$work/out2" 2>&1 || fail "check 3 from stdin"
grep -q "Совпало строк: 11 из 11." "$work/out" || fail "stdin report: $(cat "$work/out")"
cmp -s "$work/out" "$work/out2" || fail "'-' and no file differ"

# Not a terminal: no colour codes, even without NO_COLOR.
env -u NO_COLOR "$exe" check 3 "$fixtures/mistake_step.txt" >"$work/out" 2>/dev/null
grep -q $'\033' "$work/out" && fail "colour codes in output to a file"
# The mistake's name in a bracket after its Russian sentence, not inside it.
grep -q "^Ошибка: Шаг по x неверный: .* (step)$" "$work/out" || fail "step diagnosis missing: $(cat "$work/out")"

# The JSON names the diagnosis and is one document.
"$exe" check 3 "$fixtures/mistake_se_no_abs.txt" --json >"$work/out" 2>/dev/null
[ $? -eq 1 ] || fail "--json of a mistake: status"
grep -q '"name": "se-no-abs"' "$work/out" || fail "--json lacks the diagnosis: $(cat "$work/out")"
[ "$(head -c 1 "$work/out")" = "{" ] && [ "$(tail -n 1 "$work/out")" = "}" ] ||
  fail "--json is not one object"

# M_PI in place of the table's float pi is named, and is no pass.
"$exe" check 35 "$fixtures/m_pi_double_cout_35.txt" --json >"$work/out" 2>/dev/null
[ $? -eq 1 ] || fail "--json of M_PI in entry 35: status"
grep -q '"name": "precise-pi"' "$work/out" || fail "--json lacks precise-pi: $(cat "$work/out")"

# Input that cannot be checked still gets one JSON document with --json, its
# error the message on stderr, so a script checking a group gets JSON for all.
for input in "$fixtures/empty.txt" "$fixtures/binary_nul.bin" "$fixtures/no_data_row.txt" \
  "$work/absent.txt" "$work"; do
  "$exe" check 3 "$input" --json >"$work/out" 2>"$work/err" </dev/null
  [ $? -eq 2 ] || fail "--json on $input: status"
  message=$(sed -n 's/^serieslab check: //p' "$work/err")
  [ -n "$message" ] || fail "--json on $input: no message on stderr"
  grep -qF "\"error\": \"$message\"" "$work/out" && grep -q '"status": 2' "$work/out" ||
    fail "--json on $input: $(cat "$work/out")"
done

# More than 16 MiB is refused, not read without end.
head -c $((17 * 1024 * 1024)) /dev/zero | tr '\0' '7' >"$work/big"
expect 2 "больше 16 МиБ" check 3 "$work/big"

# Hostile input is answered in seconds, not minutes: a 4 MB line of "x(" (a
# label's parenthesis is looked for only nearby).
yes 'x(' | head -n 2000000 | tr -d '\n' >"$work/parens"
expect 2 "нет ни одной строки таблицы" check 3 "$work/parens"
# Hundreds of rows at x where SE never stops (|x| > 1 for 1/(1+x*x)): each
# such sum runs to its cap, so only the first rows are worked out at their x.
seq 300 | awk '{ printf "X=%f SN=1 SE=2 Y=3\n", 1.5 + $1 / 1000 }' >"$work/diverging"
expect 1 "совпало строк: 0 из 11" check 3 "$work/diverging"

finish "check command: all cases pass"
