#!/usr/bin/env bash
# The command-line mode under valgrind's memcheck: every command, its errors,
# and the check of a student's output, each with its own exit status and no
# memory error or leak. Usage: memcheck_test.sh SERIESLAB FIXTURES
# Exits 77 (skipped) where valgrind is not installed.
set -uo pipefail
exe=$1
fixtures=$2
command -v valgrind >/dev/null || { echo "valgrind is not installed: skipped"; exit 77; }

kMemoryError=99
failures=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# expect STATUS [INPUT_FILE] ARGS...: the program's status must be STATUS.
expect() {
  local want=$1 input=$2
  shift 2
  valgrind -q --error-exitcode=$kMemoryError --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --track-origins=yes \
    "$exe" "$@" <"$input" >/dev/null 2>"$log"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAILED: serieslab $* <$input: status $got, expected $want"
    cat "$log"
    failures=$((failures + 1))
  fi
}

expect 0 /dev/null table all --terms
expect 0 /dev/null table 3
expect 0 /dev/null search x
expect 0 /dev/null list
expect 0 /dev/null --help
expect 0 /dev/null --version
expect 1 /dev/null search zzz
expect 2 /dev/null table 56
expect 2 /dev/null table -1
expect 2 /dev/null table 3 --bogus
expect 2 /dev/null table
expect 2 /dev/null bogus
expect 2 /dev/null
expect 0 "$fixtures/float_printf_cp1251.txt" check 3
expect 1 /dev/null check 3 "$fixtures/mistake_se_skips_last_term.txt" --json
expect 2 "$fixtures/binary_nul.bin" check 3 -
expect 2 /dev/null check 3 /nonexistent
expect 2 /dev/null check 99

[ "$failures" -eq 0 ] || exit 1
echo "memcheck clean"
