#!/usr/bin/env bash
# tools/prerequisites against stand-ins for dpkg-query, apt-get, sudo and id,
# on a PATH that holds nothing else: what it installs, how, and what it says
# where it cannot. Then which lists each make goal asks for.
#   prerequisites_test.sh SOURCE_DIR
set -u
source_dir=$1
script=$source_dir/tools/prerequisites
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

bash_path=$(command -v bash)
env_path=$(command -v env)

# Two lists, with comments, blank lines and a package in both.
printf '%s\n' '# what the program needs' a '' 'b  # the second' >"$work/first"
printf '%s\n' c b d >"$work/second"

# The stand-ins log each call to $work/log. dpkg-query answers from
# $work/status ("STATUS PACKAGE" a line), as the real one does: a line for each
# package it knows, an error for the others.
mkdir "$work/stubs"
cat >"$work/stubs/dpkg-query" <<EOF
#!$bash_path
echo "dpkg-query" >>"$work/log"
shift 2
status=0
for package in "\$@"; do
  found=
  while read -r state name; do
    [ "\$name" = "\$package" ] && { echo "\$state \$name \$name"; found=1; }
  done <"$work/status"
  [ -n "\$found" ] || { echo "dpkg-query: no packages found matching \$package" >&2; status=1; }
done
exit \$status
EOF
cat >"$work/stubs/apt-get" <<EOF
#!$bash_path
echo "\${DEBIAN_FRONTEND:-} apt-get \$*" >>"$work/log"
[ ! -e "$work/fail-\$1" ]
EOF
cat >"$work/stubs/sudo" <<EOF
#!$bash_path
echo -n "sudo " >>"$work/log"
exec "$env_path" "\$@"
EOF
cat >"$work/stubs/id" <<EOF
#!$bash_path
echo "\$FAKE_UID"
EOF
chmod +x "$work/stubs/"*

# run NAME UID STUBS...: the script on both lists, as user UID, with only the
# named stand-ins on PATH; its exit status, output and the log go to
# $work/NAME.{status,out,log}.
run() {
  local name=$1 uid=$2 stub
  shift 2
  rm -rf "${work:?}/bin" "$work/log"
  mkdir "$work/bin"
  touch "$work/log"
  ln -s "$env_path" "$work/bin/env"
  for stub in "$@"; do
    ln -s "$work/stubs/$stub" "$work/bin/$stub"
  done
  FAKE_UID=$uid PATH="$work/bin" "$bash_path" "$script" --for "make test" "$work/first" \
    "$work/second" >"$work/$name.out" 2>&1
  echo $? >"$work/$name.status"
  cp "$work/log" "$work/$name.log"
}

# expect NAME STATUS LOG: the exit status and the calls, one a line.
expect() {
  local name=$1 status=$2 log=$3
  [ "$(cat "$work/$name.status")" = "$status" ] ||
    fail "$name: exit status $(cat "$work/$name.status"), expected $status; said: $(cat "$work/$name.out")"
  [ "$(cat "$work/$name.log")" = "$log" ] ||
    fail "$name: called $(cat "$work/$name.log"), expected $log"
}

# expect_said NAME TEXT...: what it printed holds each TEXT.
expect_said() {
  local name=$1 text
  shift
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.out" || fail "$name: does not say '$text': $(cat "$work/$name.out")"
  done
}

all=(dpkg-query apt-get sudo id)
install_missing="noninteractive apt-get update
noninteractive apt-get install -y --no-install-recommends b d"

# Everything there: one dpkg-query, nothing installed, nothing said.
printf '%s\n' 'ii a' 'ii b' 'ii c' 'ii d' >"$work/status"
run present 1000 "${all[@]}"
expect present 0 dpkg-query
[ ! -s "$work/present.out" ] || fail "present: says $(cat "$work/present.out")"

# b was removed (its configuration files left), c is held where it is, d is
# unknown: only b and d are installed, each once, after one apt-get update.
printf '%s\n' 'ii a' 'rc b' 'hi c' >"$work/status"

run root 0 "${all[@]}"
expect root 0 "dpkg-query
$install_missing"
expect_said root "make test" "b d"

run sudo 1000 "${all[@]}"
expect sudo 0 "dpkg-query
sudo ${install_missing//$'\n'/$'\n'sudo }"
expect_said sudo "make test" "sudo" "b d"
[ "$(wc -l <"$work/sudo.out")" -eq 1 ] || fail "sudo: says more than one line: $(cat "$work/sudo.out")"

# Where it cannot install: the packages and the command, and a failure.
run no_sudo 1000 dpkg-query apt-get id
expect no_sudo 1 dpkg-query
expect_said no_sudo "b d" "apt-get install b d"

run no_apt 0 dpkg-query id
expect no_apt 1 dpkg-query
expect_said no_apt "no apt" "b d" "apt-get install b d"

run no_dpkg 0 id
expect no_dpkg 1 ""
expect_said no_dpkg "no apt" "a b c d" "SERIESLAB_SKIP_PACKAGES=1"
SERIESLAB_SKIP_PACKAGES=1 run skipped 0 id
expect skipped 0 ""

# apt-get failing: the install fails with a message; a failed update alone
# leaves the lists this machine has to install from.
touch "$work/fail-install"
run install_fails 0 "${all[@]}"
expect install_fails 1 "dpkg-query
$install_missing"
expect_said install_fails "could not install" "apt-get install b d"
rm "$work/fail-install"

touch "$work/fail-update"
run update_fails 0 "${all[@]}"
expect update_fails 0 "dpkg-query
$install_missing"
expect_said update_fails "apt-get update failed"

# The goals: building and running the program asks for its own list only, and
# configures no tests; the rest asks for the tests' list too.
for case in "run:tools/packages" "install:tools/packages" "test:tools/packages tools/test-packages" \
  "fuzz:tools/packages tools/test-packages" "windows:tools/packages tools/test-packages"; do
  goal=${case%%:*}
  lists=${case#*:}
  make -n -s -C "$source_dir" BUILD="$work/build" "$goal" >"$work/make.out" 2>&1 ||
    fail "make -n $goal: $(cat "$work/make.out")"
  grep -qxF "./tools/prerequisites --for \"make $goal\" $lists" "$work/make.out" ||
    fail "make $goal does not ask for $lists: $(grep prerequisites "$work/make.out")"
done
make -n -s -C "$source_dir" BUILD="$work/build" run | grep -q -- "-DBUILD_TESTING=OFF" ||
  fail "make run configures the tests"
make -n -s -C "$source_dir" BUILD="$work/build" test | grep -q -- "-DBUILD_TESTING=ON" ||
  fail "make test does not configure the tests"

finish "prerequisites: installs only what is missing, and says why where it cannot"
