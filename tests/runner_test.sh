#!/usr/bin/env bash
# `serieslab check K prog.c`: students' programs compiled, run in the sandbox
# and checked. The sandbox cases look at what the program could reach (the
# bomb's processes, the file outside, the local port), not only at the exit
# status; the same cases run again as where bubblewrap cannot start.
set -u
exe=$1
programs=$2
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

command -v bwrap >/dev/null || { echo "bwrap is not installed" >&2; exit 77; }

# run STATUS ARGS...: the check, its status compared; stdout in $work/out,
# stderr in $work/err.
run() {
  local status=$1
  shift
  timeout 60 "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "check $*: status $got, expected $status: $(cat "$work/err")"
}
has() { grep -qF -- "$2" "$work/$1" || fail "$1 lacks '$2': $(cat "$work/$1")"; }

# Right, wrong, not compiling, crashing, and a program for the Windows console.
run 0 check 3 "$programs/right_3.c"
has out "Совпало строк: 11 из 11."
has out "Запуск: выполнена ("
# The peak memory where a control group counts it (as root here).
if [ "$(id -u)" -eq 0 ]; then
  has out "МиБ): программа закончилась с кодом 0 (в песочнице)"
else
  has out "): программа закончилась с кодом 0 (в песочнице)"
fi
run 1 check 3 "$programs/mistake_3.c" --json
has out '"name": "se-skips-last-term"'
has out '"sandboxed": true'
run 2 check 3 "$programs/compile_error.c"
has err "ошибка компиляции"
has err "compile_error.c:6:3: error:"
run 2 check 3 "$programs/compile_error.c" --json
has out '"status": 2'
has out '"end": "compile-error"'
run 1 check 3 "$programs/divides_by_zero.c"
has out "Совпало строк: 1 из 11."
has err "ошибка выполнения ("
has err "программа завершилась аварийно: деление на ноль"
run 0 check 3 "$programs/windows_console_3.cpp"
has out "Совпало строк: 11 из 11."

# Its parameters from --input; without it, the entry's, typed as a student
# would and said so; --input still wins.
run 0 check 3 "$programs/reads_parameters_3.c" --input "-0.7 0.9 0.01 35"
has out "Совпало строк: 11 из 11."
run 0 check 3 "$programs/reads_parameters_3.c"
has out "Совпало строк: 11 из 11."
has out "введено: a=-0.7 b=0.9 E=0.01 N=35"
run 1 check 3 "$programs/reads_parameters_3.c" --input "-0.7 0.9 0.01 3"
# Its JSON says how it ran, though nothing it printed could be checked.
run 2 check 3 "$programs/reads_parameters_3.c" --input "x" --json
has out '"error": "'
has out '"run": {'

# Never ending: the rows printed before the time ran out are checked, and the
# report says where it stopped.
run 1 check 26 "$programs/never_ending_26.c" --time-limit 1
has err "превышено время ("
has err "программа не закончилась за 1 с; последняя строка x = 2.513276: цикл SE при следующем x не кончается"
run 1 check 3 "$programs/hangs_after_rows_3.c" --time-limit 1
has err "совпало строк: 3 из 11"
has err "последняя строка x = -0.380000"

# Endless output is cut at 1 MiB, long before the time limit.
start=$SECONDS
run 1 check 3 "$programs/endless_output.c" --time-limit 20
has err "слишком большой вывод ("
has err "напечатала больше 1024 КиБ"
[ $((SECONDS - start)) -lt 15 ] || fail "endless output took $((SECONDS - start)) s"
# void main with a megabyte of blanks before main: built and checked as it is.
{
  sed '/^int main/,$d' "$programs/right_3.c"
  printf 'void'
  head -c 1000000 /dev/zero | tr '\0' ' '
  sed -n '/^int main/,$p' "$programs/right_3.c" | sed 's/^int main/main/'
} >"$work/blank_main.c"
run 0 check 3 "$work/blank_main.c"
# The same as one line with no end: read, reported, nothing to check.
run 2 check 3 "$programs/endless_digits.c" --time-limit 20
has err "напечатала больше 1024 КиБ"

# Escape sequences and bidirectional marks a program prints, or a compiler
# quotes of an #error, reach no terminal raw: they are shown escaped.
printf '#include <stdio.h>\nint main(void) {\n  printf("x=\\033[1A\\033[2K\\342\\200\\256 0.5 0.6\\n");\n  return 0;\n}\n' >"$work/escapes.c"
printf '#error \033[1A\033[2K gone\nint main(void) { return 0; }\n' >"$work/escapes_error.c"
for program in escapes escapes_error; do
  "$exe" check 3 "$work/$program.c" >"$work/out" 2>"$work/err" </dev/null
  has err '\x1B[1A\x1B[2K'
  [ "$program" = escapes_error ] || has err '\xE2\x80\xAE'
  ! grep -q $'\033' "$work/out" "$work/err" || fail "$program: an escape sequence reached the terminal"
done

# A program that is another student's, included: only the headers beside a
# source are seen by the compiler, so it does not pass for its own.
mkdir -p "$work/copies"
cp "$programs/right_3.c" "$work/copies/petrov.c"
echo '#include "petrov.c"' >"$work/copies/ivanov.c"
chmod -R a+rX "$work/copies"
run 2 check 3 "$work/copies/ivanov.c"
has err "ошибка компиляции"
has err 'petrov.c'

# Usage: the run's options go with a program only.
run 2 check 3 "$programs/right_3.c" --time-limit 0
has err "--time-limit ждёт секунды"
run 2 check 3 "$work/output.txt" --input 1
has err "--input — только для исходного текста программы"
run 2 check 3 "$programs/right_3.c" --compiler no-such-compiler
has err "компилятор 'no-such-compiler' не найден"

# The containment cases, in the sandbox and then as where bubblewrap fails
# to start (its stand-in on PATH fails as it does without user namespaces).
contained() {
  local where=$1 folder=$2
  # Without the sandbox, an ordinary user's program runs as that user: its
  # processes count against the user's (shared) limit and it may write the
  # user's files, as the README says; as root it runs as nobody.
  local bounded=1
  [ "$where" != "without the sandbox" ] || [ "$(id -u)" -eq 0 ] || bounded=0
  # The fork bomb: held to a few processes while it runs, none left after.
  # Its processes bear a name of this test's own (other checks may run
  # bombs meanwhile).
  local bomb=bomb_$$_${where:0:1}
  "$exe" check 3 "$programs/fork_bomb.c" --time-limit 3 --input "$bomb" >"$work/out" 2>"$work/err" &
  local check=$!
  sleep 2
  local most
  most=$(ps -eo stat=,comm= | awk -v name="$bomb" '$2 == name && $1 !~ /^Z/' | wc -l)
  wait "$check"
  [ "$most" -gt 0 ] || fail "$where: the bomb never ran: $(cat "$work/err")"
  [ "$bounded" -eq 0 ] || [ "$most" -le 64 ] || fail "$where: the bomb had $most processes"
  # Killed processes that the machine's first process has not yet reaped
  # (zombies, state Z) are dead: only living ones count.
  local left
  left=$(ps -eo stat=,comm= | awk -v name="$bomb" '$2 == name && $1 !~ /^Z/' | wc -l)
  [ "$left" -eq 0 ] || fail "$where: $left of the bomb's processes outlived the check"

  # Memory: refused before 1 GiB (the program prints its row only then); the
  # refusal handled and the end its own, the run is no memory verdict.
  run 1 check 3 "$programs/memory_hog.c" --time-limit 20
  has out "Совпало строк: 1 из 11."
  has out "Запуск: выполнена ("

  # A file outside its folder is not written; one inside is.
  if [ "$bounded" -eq 1 ]; then
    rm -f "$folder/escaped"
    run 1 check 3 "$programs/writes_outside.c" --input "$folder/escaped"
    has out "Совпало строк: 1 из 11."
    [ ! -e "$folder/escaped" ] || fail "$where: the program wrote $folder/escaped"
  fi
}

# A local port no connection may reach: the listener notes every connection.
listener() {
  python3 - "$work/port" "$work/connections" <<'EOF' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen()
open(sys.argv[1], "w").write(str(server.getsockname()[1]))
while True:
    connection, _ = server.accept()
    open(sys.argv[2], "a").write("connected\n")
    connection.close()
EOF
  listening=$!
  for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
}
listener
trap 'kill "$listening" 2>/dev/null; rm -rf "$work"' EXIT

# In the sandbox not even a folder open to everyone can be written; without
# it, the program's user (nobody, when the check runs as root) finds the
# user's own folders closed.
chmod 755 "$work"
mkdir -m 1777 "$work/open"
contained "sandbox" "$work/open"
run 1 check 3 "$programs/connects.c" --input "$(cat "$work/port")"
has out "Совпало строк: 1 из 11."
[ ! -e "$work/connections" ] || fail "the program connected to the local port"

# Without the sandbox: said so, and the limits and the process group still
# hold (the network and the files of the machine do not: see the manual).
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' >"$work/bin/bwrap"
chmod +x "$work/bin/bwrap"
export PATH="$work/bin:$PATH"
run 0 check 3 "$programs/right_3.c"
has out "без песочницы: bubblewrap не запустился: bwrap: No permissions"
contained "without the sandbox" "$work"

finish "the runner's checks passed"
