#!/usr/bin/env bash
# Where the unified hierarchy (version 2) is all there is: mounted over
# version 1's at /sys/fs/cgroup in a mount namespace of the test's own (the
# machine's mounts never change), as root. Without its memory and pids
# controllers (version 1 holds them here) a check finds the hierarchy and our
# group in it, at its root and below, makes no group there and changes
# nothing in it, and runs under the limits without one: the program checked,
# its run reported without the memory it used, the bomb held by the sandbox's
# own process limit. On a machine whose unified hierarchy has those
# controllers the test has nothing to show (runner_containment runs there).
#   run_group_unified_test.sh SERIESLAB_EXE RUN_GROUP_TESTS PROGRAM_FIXTURES
set -u
exe=$(realpath "$1")
unit=$(realpath "$2")
programs=$(realpath "$3")
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"
hierarchy=/sys/fs/cgroup
testGroup=run-group-test-$$

if [ "${RUN_GROUP_INSIDE:-}" != 1 ]; then
  [ "$(id -u)" -eq 0 ] || { echo "a mount namespace needs root" >&2; exit 77; }
  command -v bwrap >/dev/null || { echo "bwrap is not installed" >&2; exit 77; }
  unshare --mount --propagation private true 2>/dev/null ||
    { echo "no mount namespace can be made here" >&2; exit 77; }
  # The machine's cgroup mounts (others may mount elsewhere meanwhile).
  cgroupMounts() { grep cgroup /proc/self/mountinfo; }
  before=$(cgroupMounts)
  # Should the inside end early, its group is removed from the hierarchy,
  # which is the machine's own, seen from a namespace of its own again.
  cleanUp() {
    rm -rf "$work"
    unshare --mount --propagation private sh -c \
      "mount -t cgroup2 none $hierarchy && { [ ! -d $hierarchy/$testGroup ] || rmdir $hierarchy/$testGroup; }"
  }
  trap cleanUp EXIT
  RUN_GROUP_INSIDE=1 RUN_GROUP_TEST_GROUP=$testGroup unshare --mount --propagation private \
    bash "$0" "$@"
  status=$?
  [ "$(cgroupMounts)" = "$before" ] || fail "the machine's cgroup mounts changed"
  [ "$status" -eq 0 ] || exit "$status"
  finish "without the unified hierarchy's controllers, no group and the run under its limits"
fi

# Inside the namespace.
testGroup=$RUN_GROUP_TEST_GROUP
mount -t cgroup2 none "$hierarchy" || { echo "cgroup2 cannot be mounted" >&2; exit 77; }
[ "$(stat -f -c %T "$hierarchy")" = cgroup2fs ] || fail "no cgroup2 at $hierarchy"
for controller in memory pids; do
  if grep -qw "$controller" "$hierarchy/cgroup.controllers"; then
    echo "the unified hierarchy has the $controller controller" >&2
    exit 77
  fi
done
# What serieslab could have changed in the hierarchy (the machine's service
# manager may make groups of its own in it meanwhile): groups of its name, the
# controllers handed down from the root.
state() { find "$hierarchy" -name 'serieslab-*' | sort && cat "$hierarchy/cgroup.subtree_control"; }
initial=$(state)
# Back to the root group, and our group gone, however the test ends.
cleanUp() {
  echo $$ >"$hierarchy/cgroup.procs"
  [ ! -d "$hierarchy/$testGroup" ] || rmdir "$hierarchy/$testGroup"
  rm -rf "$work"
}
trap cleanUp EXIT

check() {
  local status=$1
  shift
  timeout 60 "$exe" check "$@" >"$work/out" 2>"$work/err" </dev/null
  local got=$?
  [ "$got" -eq "$status" ] || fail "$where: check $*: status $got, expected $status: $(cat "$work/err")"
}
has() { grep -qE -- "$2" "$work/$1" || fail "$where: $1 lacks '$2': $(cat "$work/$1")"; }
living() { ps -eo stat=,comm= | awk -v name="$1" '$2 == name && $1 !~ /^Z/' | wc -l; }
groupsMade() { find "$hierarchy" -mindepth 1 -type d -name 'serieslab-*' | wc -l; }

# checked OWN: our group at OWN, as the check and the run group's own test
# see it.
checked() {
  local own=$1
  check 0 3 "$programs/right_3.c"
  has out "Совпало строк: 11 из 11\."
  # No group, so no memory measured: the time alone.
  has out "Запуск: выполнена \([0-9.]+ с\): программа закончилась с кодом 0 \(в песочнице\)"
  # A fork bomb held by the sandbox's own process limit, with no group made
  # while it runs, and none of it left after.
  local bomb=ubomb_$$
  check 1 3 "$programs/fork_bomb.c" --time-limit 3 --input "$bomb" &
  local running=$!
  sleep 2
  local most made
  most=$(living "$bomb")
  made=$(groupsMade)
  wait "$running"
  [ "$most" -gt 0 ] || fail "$where: the bomb never ran"
  [ "$most" -le 64 ] || fail "$where: the bomb had $most processes"
  [ "$made" -eq 0 ] || fail "$where: $made groups made while the bomb ran"
  [ "$(living "$bomb")" -eq 0 ] || fail "$where: the bomb's processes outlived the check"
  SERIESLAB_TEST_UNIFIED_GROUP=$own "$unit" --gtest_filter='RunGroup.Unified*' >"$work/unit" 2>&1 ||
    fail "$where: $(cat "$work/unit")"
  grep -q "1 test.*PASSED\|PASSED.*1 test" "$work/unit" || fail "$where: the unit test did not run"
}

where="the root group"
checked "$hierarchy"

# Our own group below the root, which the kernel's rule for internal
# processes concerns: found from /proc/self/cgroup all the same.
where="a group below the root"
mkdir "$hierarchy/$testGroup"
echo $$ >"$hierarchy/$testGroup/cgroup.procs"
grep -qx "0::/$testGroup" /proc/self/cgroup || fail "$where: not in $testGroup"
checked "$hierarchy/$testGroup"
echo $$ >"$hierarchy/cgroup.procs"
rmdir "$hierarchy/$testGroup"

# Where bubblewrap cannot start either: the run outside the sandbox, under
# its limits, reported (with the kernel's count of its peak memory, which
# no sandbox hides there).
where="without the sandbox"
mkdir -m 755 "$work/bin"
printf '#!/bin/sh\necho "bwrap: No permissions to create new namespace" >&2\nexit 1\n' >"$work/bin/bwrap"
chmod 755 "$work/bin/bwrap"
PATH="$work/bin:$PATH" check 0 3 "$programs/right_3.c"
has out "Запуск: выполнена \([0-9.]+ с, [0-9.]+ МиБ\): программа закончилась с кодом 0 \(без песочницы: bubblewrap не запустился"

[ "$(state)" = "$initial" ] || fail "the hierarchy changed: $(diff <(echo "$initial") <(state))"

# The hierarchy mounted at a place of no usual name, and at the usual places
# (where the mount table still lists it, hidden now) folders that only look
# like it, offering the controllers: the mount is told by its file system.
where="mounted elsewhere"
mount -t tmpfs none /sys/fs/cgroup
for decoy in /sys/fs/cgroup /sys/fs/cgroup/unified; do
  mkdir -p "$decoy"
  echo "memory pids" >"$decoy/cgroup.controllers"
  touch "$decoy/cgroup.procs" "$decoy/cgroup.subtree_control"
done
hierarchy=/sys/fs/cgroup/elsewhere
mkdir "$hierarchy"
mount -t cgroup2 none "$hierarchy"
checked "$hierarchy"
[ -z "$(find /sys/fs/cgroup -path "$hierarchy" -prune -o -name 'serieslab-*' -print)" ] ||
  fail "$where: groups made among the decoys"
[ "$failures" -eq 0 ] || exit 1
exit 0
