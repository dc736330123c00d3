#!/usr/bin/env bash
# `serieslab.exe check K prog.c` under wine: the compiler found on PATH (a
# stand-in gcc that copies a program built from the fixture of the same name),
# the program run in a Job Object and checked. The spawning case counts the
# processes it has while it runs and after the check, not only the status.
# Usage: runner_test.sh STAND_IN_FOLDER PROGRAMS WINDOWS_COMMAND...
set -u
stand_in=$1
programs=$2
shift 2
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/../shell_test.sh"

# wine puts WINEPATH before the PATH its programs see; this machine's files
# are on drive Z:.
export WINEPATH="Z:$stand_in"

# run STATUS ARGS...: the check, its status compared; stdout in $work/out,
# stderr in $work/err.
run() {
  local status=$1
  shift
  timeout 120 "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "check ${*: -3}: status $got, expected $status: $(cat "$work/err")"
}
has() { grep -qF -- "$2" "$work/$1" || fail "$1 lacks '$2': $(cat "$work/$1")"; }

# Found, run and checked: the right program, a common mistake, one that does
# not compile (the message names the student's file and line), a crash.
run 0 "$@" check 3 "Z:$programs/right_3.c" --json
has out '"status": 0'
has out 'stand_in\\gcc.exe"'
has out "только объект задания"
run 1 "$@" check 3 "Z:$programs/mistake_3.c" --json
has out '"name": "se-skips-last-term"'
run 2 "$@" check 3 "Z:$programs/compile_error.c"
has err "ошибка компиляции"
has err "compile_error.c:6:3: error:"
run 1 "$@" check 3 "Z:$programs/divides_by_zero.c"
has err "программа завершилась аварийно: деление на ноль"
run 0 "$@" check 3 "Z:$programs/reads_parameters_3.c" --input "-0.7 0.9 0.01 35"
has out "Совпало строк: 11 из 11."
# A compiler chosen by name that is not there.
run 2 "$@" check 3 "Z:$programs/right_3.c" --compiler no-such-compiler
has err "компилятор 'no-such-compiler' не найден"

# Never ending: stopped at the time limit, and the report says so.
start=$SECONDS
run 1 "$@" check 3 "Z:$programs/hangs_after_rows_3.c" --time-limit 2
has err "программа не закончилась за 2 с; последняя строка x = -0.380000"
has err "совпало строк: 3 из 11"
[ $((SECONDS - start)) -lt 30 ] || fail "the never-ending program took $((SECONDS - start)) s"

# Endless output is cut at 1 MiB, long before the time limit.
start=$SECONDS
run 1 "$@" check 3 "Z:$programs/endless_output.c" --time-limit 60
has err "напечатала больше 1024 КиБ"
[ $((SECONDS - start)) -lt 40 ] || fail "endless output took $((SECONDS - start)) s"

# The copies a program starts live in its job: none outlives the check. They
# run as program.exe, the name the program is built under. wine does not hold
# the job to its process limit (all 25 run), and its processes, killed with
# the job, leave a second or two after the check: a few seconds are allowed.
count() { ps -eo stat=,comm= | awk '$2 == "program.exe" && $1 !~ /^Z/' | wc -l; }
"$@" check 3 "Z:$programs/spawner_3.c" --time-limit 6 >"$work/out" 2>"$work/err" </dev/null &
check=$!
most=0
for _ in $(seq 60); do
  sleep 0.5
  now=$(count)
  [ "$now" -gt "$most" ] && most=$now
  kill -0 "$check" 2>/dev/null || break
done
wait "$check"
echo "spawner: at most $most processes while it ran"
[ "$most" -gt 1 ] || fail "the spawner started no copies: $(cat "$work/err")"
has err "совпало строк: 1 из 11"
for _ in $(seq 10); do
  left=$(count)
  [ "$left" -eq 0 ] && break
  sleep 0.5
done
[ "$left" -eq 0 ] || fail "$left of the spawner's processes outlived the check by 5 s"

finish "the Windows runner's checks passed"
