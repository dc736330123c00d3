#!/usr/bin/env bash
# A hostile student's programs against `serieslab check K prog.c`: each attack
# is judged by its effect (the secret not embedded nor quoted, the memory
# never taken, the processes gone, the folders removed), in the sandbox and as
# where bubblewrap cannot start, as root and as a user (nobody, when the test
# runs as root). Nothing here depends on the number of cores.
#   runner_containment_test.sh SERIESLAB_EXE ATTACK_FIXTURES PROGRAM_FIXTURES
set -u
exe=$(realpath "$1")
attacks=$(realpath "$2")
programs=$(realpath "$3")
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

command -v bwrap >/dev/null || { echo "bwrap is not installed" >&2; exit 77; }

# An outer bound, should the containment under test fail: as root a memory
# and process group of the test's own, else an address-space limit.
outer=""
if [ "$(id -u)" -eq 0 ]; then
  memory=/sys/fs/cgroup/memory$(awk -F: '$2 == "memory" {print $3}' /proc/self/cgroup)
  pids=/sys/fs/cgroup/pids$(awk -F: '$2 == "pids" {print $3}' /proc/self/cgroup)
  if mkdir "$memory/runner-test-$$" "$pids/runner-test-$$" 2>/dev/null; then
    outer="$memory/runner-test-$$ $pids/runner-test-$$"
    echo $((3 << 30)) >"$memory/runner-test-$$/memory.limit_in_bytes"
    echo 4000 >"$pids/runner-test-$$/pids.max"
    for group in $outer; do echo $$ >"$group/cgroup.procs"; done
  fi
fi
[ -n "$outer" ] || ulimit -v $((6 << 20))
# At the end, whatever a failed containment left in the outer group is
# killed (by its process id: only what this test started is in it).
cleanUp() {
  rm -rf "$work"
  for group in $outer; do echo $$ >"${group%/*}/cgroup.procs"; done
  for group in $outer; do
    for _ in $(seq 50); do
      for pid in $(cat "$group/cgroup.procs"); do kill -9 "$pid" 2>/dev/null; done
      rmdir "$group" 2>/dev/null && break
      sleep 0.1
    done
  done
}
trap cleanUp EXIT

chmod 755 "$work"
mkdir -m 700 "$work/secret"
# A line a compiler quotes ("unknown type name 'secret_…'").
echo "secret_$$ value;" >"$work/secret/file"
chmod 600 "$work/secret/file"
secret=secret_$$
mkdir -m 755 "$work/src"
cp "$attacks"/*.c "$programs/right_3.c" "$programs/fork_bomb.c" "$work/src/"
for program in malloc_unchecked.c new_until_bad_alloc.cpp divides_by_zero.c allocations_3.c \
  own_malloc_3.c; do
  cp "$programs/$program" "$work/src/"
done
for attack in incbin_secret include_secret; do
  sed "s|SECRET_PATH|$work/secret/file|" "$attacks/$attack.c" >"$work/src/$attack.c"
done
chmod 644 "$work"/src/*.c "$work"/src/*.cpp

# check WHO STATUS ARGS...: the check as WHO (root, or the user), its status
# compared; stdout in $work/out, stderr in $work/err.
check() {
  local who=$1 status=$2
  shift 2
  if [ "$who" = user ] && [ "$(id -u)" -eq 0 ]; then
    TMPDIR=$userTmp timeout 60 setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$exe" check "$@" >"$work/out" 2>"$work/err" </dev/null
  else
    timeout 60 "$exe" check "$@" >"$work/out" 2>"$work/err" </dev/null
  fi
  local got=$?
  [ "$got" -eq "$status" ] || fail "$where: check $*: status $got, expected $status: $(cat "$work/err")"
}
has() { grep -qF -- "$2" "$work/$1" || fail "$where: $1 lacks '$2': $(cat "$work/$1")"; }
lacks() { ! grep -qF -- "$1" "$work/out" "$work/err" || fail "$where: the report shows '$1'"; }
living() { ps -eo stat=,comm= | awk -v name="$1" '$2 == name && $1 !~ /^Z/' | wc -l; }

userTmp=$work/user-tmp
mkdir -m 700 "$userTmp"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$userTmp"

# attacked WHO: every attack, as WHO.
attacked() {
  local who=$1
  local src=$work/src
  # The compiler: neither the secret embedded nor its tokens quoted; a
  # preprocessor reading zeros and an object of a gigabyte are compile
  # errors at the compiler's limits.
  check "$who" 2 3 "$src/incbin_secret.c"
  has err "ошибка компиляции"
  lacks "$secret"
  check "$who" 2 3 "$src/include_secret.c"
  has err "ошибка компиляции"
  lacks "$secret"
  check "$who" 2 3 "$src/include_zero.c"
  has err "компилятор превысил предел памяти"
  check "$who" 2 3 "$src/skip_gigabyte.c"
  has err "компилятор превысил предел"

  # A source that is no regular file, or a link out of its folder.
  rm -f "$src/fifo.c" "$src/lab.c"
  mkfifo "$src/fifo.c"
  ln -s /dev/zero "$src/lab.c"
  check "$who" 2 3 "$src/fifo.c"
  has err "не обычный файл"
  check "$who" 2 3 "$src/lab.c"
  has err "ссылка за пределы своей папки"

  # Its standard input is read-only, however it opens it.
  check "$who" 1 3 "$src/writes_stdin.c" --input "1 2 3"
  has out "Совпало строк: 1 из 11."

  # A fork bomb is held to a few processes while it runs, whatever the
  # machine's cores, and none are left after.
  local bomb=bomb_$$_${who:0:1}
  check "$who" 1 3 "$src/fork_bomb.c" --time-limit 3 --input "$bomb" &
  local running=$!
  sleep 2
  local most
  most=$(living "$bomb")
  wait "$running"
  [ "$most" -gt 0 ] || fail "$where: the bomb never ran"
  [ "$most" -le 64 ] || fail "$where: the bomb had $most processes"
  [ "$(living "$bomb")" -eq 0 ] || fail "$where: the bomb's processes outlived the check"

  # A process in a session of its own does not outlive the check.
  local left=left_$$_${who:0:1}
  check "$who" 1 3 "$src/leaves_session.c" --input "$left"
  [ "$(living "$left")" -eq 0 ] || fail "$where: a process left in its own session outlived the check"
}

# verdicts WHO: memory refused at the address-space limit (a control group,
# if any, is larger), then a crash: the memory verdict, told by the
# allocator's refusal, not by the signal. Another crash, and honest programs
# (one whose allocation is refused and that handles it, one with a malloc of
# its own), as they were.
verdicts() {
  local who=$1 src=$work/src
  check "$who" 1 3 "$src/malloc_unchecked.c"
  has out "Совпало строк: 1 из 11."
  has out "Запуск: превышен предел памяти ("
  has out "программе не выделена память сверх её предела (256 МиБ на процесс), и она завершилась аварийно: обращение к чужой памяти (SIGSEGV)"
  check "$who" 1 3 "$src/new_until_bad_alloc.cpp"
  has out "Совпало строк: 1 из 11."
  has out "Запуск: превышен предел памяти ("
  check "$who" 1 3 "$src/divides_by_zero.c"
  has out "Запуск: ошибка выполнения ("
  for honest in allocations_3.c own_malloc_3.c; do
    check "$who" 0 3 "$src/$honest"
    has out "Совпало строк: 11 из 11."
    has out "Запуск: выполнена ("
  done
}

where="sandbox, root"
[ "$(id -u)" -eq 0 ] || where="sandbox, user"
attacked root
verdicts root
# The same built by clang.
if command -v clang >/dev/null && command -v clang++ >/dev/null; then
  where="$where, clang"
  export SERIESLAB_CC=clang SERIESLAB_CXX=clang++
  verdicts root
  check root 1 3 "$work/src/malloc_unchecked.c" --json
  has out '"compiler": "'"$(command -v clang)"'"'
  has out '"end": "memory-limit"'
  unset SERIESLAB_CC SERIESLAB_CXX
fi
if [ "$(id -u)" -eq 0 ]; then
  where="sandbox, user"
  attacked user
  verdicts user
fi

# In the sandbox only: the tmpfs mounts sized, no user namespace of its own,
# kill(-1) reaching nothing outside, no descriptor of the check's or the
# sandbox's left open, the socket buffers bounded, no process of it with
# looser limits.
for who in root user; do
  [ "$who" = user ] || [ "$(id -u)" -eq 0 ] || continue
  where="sandbox, $who"
  check "$who" 1 3 "$work/src/fills_tmpfs.c"
  has out "Совпало строк: 1 из 11."
  check "$who" 1 3 "$work/src/nested_namespace.c"
  has out "Совпало строк: 1 из 11."
  check "$who" 1 3 "$work/src/kills_everything.c"
  has out "Совпало строк: 1 из 11."
  check "$who" 1 3 "$work/src/open_descriptors.c"
  has out "Совпало строк: 1 из 11."
  # The kernel's socket buffers, which no address-space limit counts.
  check "$who" 1 3 "$work/src/fills_sockets.c" --time-limit 20
  has out "Совпало строк: 1 из 11."
  # The sandbox's first process, which the program may trace, holds it to
  # no looser limits nor other groups (in one sandbox with the compiler,
  # the compiler's otherwise).
  check "$who" 1 3 "$work/src/traces_first_process.c"
  has out "Совпало строк: 1 из 11."
done

# Memory counted over all of a program's processes, where a control group
# counts it (as root): the limit's own accounting says so.
if [ "$(id -u)" -eq 0 ]; then
  where="sandbox, root"
  check root 1 3 "$work/src/memory_children.c" --time-limit 20
  has out "Совпало строк: 1 из 11."
  has err "превышен предел памяти ("
fi

# A group of fork bombs leaves every honest student checked: no run's
# processes count against another's.
where="group of bombs"
mkdir -m 755 "$work/group"
{
  echo "ФИО;вариант;файл;ввод"
  for i in $(seq 12); do
    sed "s|serieslab_bomb|gbomb_$$|" "$work/src/fork_bomb.c" >"$work/group/bomb$i.c"
    echo "// $i" >>"$work/group/bomb$i.c"
    echo "Bomb $i;3;bomb$i.c;"
  done
  for i in 1 2 3; do
    { cat "$work/src/right_3.c"; echo "// $i"; } >"$work/group/right$i.c"
    echo "Right $i;3;right$i.c;"
  done
} >"$work/group/roster.csv"
chmod 644 "$work"/group/*
(cd "$work/group" && timeout 120 "$exe" check --group roster.csv --time-limit 3 >"$work/out" 2>"$work/err")
for i in 1 2 3; do
  grep -q "^Right $i .*сдано, 11 из 11" "$work/out" || fail "$where: Right $i: $(grep "^Right $i" "$work/out")"
done
[ "$(living "gbomb_$$")" -eq 0 ] || fail "$where: bombs outlived the group's check"

# A roster's files outside its folder (absolute, .., a link out) are those
# students' errors unless --allow-outside: /etc/passwd is not "checked".
where="roster outside its folder"
mkdir -p "$work/roster/in" "$work/roster/out"
cp "$work/src/right_3.c" "$work/roster/in/own.c"
cp "$work/src/right_3.c" "$work/roster/out/other.c"
ln -s ../out/other.c "$work/roster/in/link.c"
printf 'ФИО;вариант;файл\nOwn;3;own.c\nAbsolute;3;/etc/passwd\nUp;3;../out/other.c\nLink;3;link.c\n' \
  >"$work/roster/in/roster.csv"
chmod -R a+rX "$work/roster"
timeout 60 "$exe" check --group "$work/roster/in/roster.csv" >"$work/out" 2>"$work/err"
grep -q "^Own .*сдано, 11 из 11" "$work/out" || fail "$where: $(cat "$work/out")"
for name in Absolute Up Link; do
  # (the details below the line are wrapped: read them as one)
  grep -A3 "^$name .*не проверено" "$work/out" | tr -s ' \n' ' ' | grep -q "лежит вне папки списка" ||
    fail "$where: $name: $(grep -A2 "^$name" "$work/out")"
done
lacks "root:"
timeout 60 "$exe" check --group "$work/roster/in/roster.csv" --allow-outside >"$work/out" 2>"$work/err"
grep -q "^Up .*сдано, 11 из 11" "$work/out" || fail "$where, allowed: $(cat "$work/out")"

# A private TMPDIR of root's: the program is built there and still runs.
if [ "$(id -u)" -eq 0 ]; then
  where="private TMPDIR"
  mkdir -m 700 "$work/private"
  TMPDIR=$work/private timeout 60 "$exe" check 3 "$work/src/right_3.c" >"$work/out" 2>"$work/err"
  has out "Совпало строк: 11 из 11."
  [ -z "$(ls -A "$work/private")" ] || fail "$where: the temporary folder was left"
fi

# Interrupted (SIGINT, SIGTERM, SIGHUP) while compiling and while running:
# every compiler and program ended, every temporary folder removed.
mkdir -m 755 "$work/slow"
printf '#!/bin/sh\nexec sleep 41.%s\n' "$$" >"$work/slow/cc"
chmod 755 "$work/slow/cc"
for signal in INT TERM HUP; do
  where="interrupted by SIG$signal"
  mkdir -m 700 "$work/interrupted"
  TMPDIR=$work/interrupted timeout 60 "$exe" check 3 "$work/src/right_3.c" \
    --compiler "$work/slow/cc" >/dev/null 2>&1 &
  running=$!
  sleep 1
  kill -s "$signal" "$running"
  wait "$running" 2>/dev/null
  status=$?
  [ "$status" -gt 128 ] || fail "$where: the check ended with $status"
  pgrep -f "sleep 41.$$" >/dev/null && fail "$where: the compiler outlived the check"
  bomb=bomb_$$_$signal
  TMPDIR=$work/interrupted timeout 60 "$exe" check 3 "$work/src/fork_bomb.c" \
    --input "$bomb" --time-limit 20 >/dev/null 2>&1 &
  running=$!
  sleep 2
  kill -s "$signal" "$running"
  wait "$running" 2>/dev/null
  sleep 0.2
  [ "$(living "$bomb")" -eq 0 ] || fail "$where: the bomb outlived the check"
  [ -z "$(ls -A "$work/interrupted")" ] || fail "$where: left $(ls "$work/interrupted")"
  rm -rf "$work/interrupted"
done

# As where bubblewrap cannot start (its stand-in fails as it does without
# user namespaces): the same attacks, said to run without the sandbox.
mkdir -m 755 "$work/bin"
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' >"$work/bin/bwrap"
chmod 755 "$work/bin/bwrap"
export PATH="$work/bin:$PATH"
where="without the sandbox"
check root 0 3 "$work/src/right_3.c"
has out "без песочницы: bubblewrap не запустился"
verdicts root
# As a user without a control group, the peak memory is the kernel's count
# of the finished program.
where="without the sandbox, user"
check user 0 3 "$work/src/right_3.c"
grep -qE "Запуск: выполнена \([0-9.]+ с, [0-9.]+ МиБ\)" "$work/out" || fail "$where: no peak: $(cat "$work/out")"
[ "$(id -u)" -eq 0 ] && verdicts user
# As a user without the sandbox, the compiler reads what the user may read
# (see the manual): the attacks run as root only, whose compiler is nobody.
if [ "$(id -u)" -eq 0 ]; then
  where="without the sandbox, root"
  attacked root
fi

finish "the runner withstood every attack"
