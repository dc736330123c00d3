#!/usr/bin/env bash
# The bash completion, called as bash-completion calls it, and held against
# the commands and options that `serieslab --help` lists, so a command added to
# the manual page's source without its completion fails here.
#   completion_test.sh SERIESLAB_EXE COMPLETION_SCRIPT
set -u
exe=$1
script=$2
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || exit 1
# shellcheck source=/dev/null
source "$script" || exit 1

# The candidates, sorted and on one line, for the command line typed so far
# (the cursor at its end; a trailing blank starts a new word).
complete_line() {
  local line=$1
  read -r -a COMP_WORDS <<<"$line"
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _serieslab serieslab "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
  local line=$1 expected=$2 got
  got=$(cd "$work" && complete_line "$line")
  [ "$got" = "$expected" ] || fail "'$line<Tab>' offers '$got', expected '$expected'"
}

entries=$(seq 0 55 | sort | tr '\n' ' ' | sed 's/ $//')
touch "$work/output.txt" "$work/my_program"
mkdir "$work/results"

expect "serieslab ta" "table"
expect "serieslab --v" "--version"
# The screen program with a course: a file, then nothing.
expect "serieslab --co" "--course"
expect "serieslab --course res" "results"
expect "serieslab --course output.txt " ""
expect "serieslab table 4" "4 40 41 42 43 44 45 46 47 48 49"
expect "serieslab table " "$entries all"
expect "serieslab table 3 " "--a --b --course --csv --e --n --n0 --rows --terms"
expect "serieslab table al" "all"
expect "serieslab check 5" "5 50 51 52 53 54 55"
expect "serieslab check 3 " "my_program output.txt results"
expect "serieslab check 3 out" "output.txt"
expect "serieslab check 3 output.txt " "--a --b --course --e --json --n --n0 --rows"
# A program's source takes its run's options; their values are left to the user.
expect "serieslab check 3 lab3.c " "--a --b --compiler --course --e --input --json --n --n0 --rows --time-limit"
expect "serieslab check 3 lab3.cpp --input " ""
expect "serieslab check 3 --json -" "--a --b --course --e --n --n0 --rows"
expect "serieslab check -" "--a --allow-outside --b --compiler --course --csv --e --grade --grades --group --html --input --jobs --json --n --n0 --roster --rows --template --time-limit --worksheet --worksheet-out"
expect "serieslab check --group " "my_program output.txt results"
expect "serieslab check --group output.txt " "--allow-outside --csv --grade --grades --html --jobs --json --roster --template --worksheet --worksheet-out"
expect "serieslab check --group output.txt --jobs " ""
# A download's files, and its grading rule left to the user.
expect "serieslab check --group dl.zip --worksheet out" "output.txt"
expect "serieslab check --group dl.zip --grade " ""
expect "serieslab check --roster v.csv --gr" "--grade --grades --group"
expect "serieslab check --group output.txt --csv res" "results"
expect "serieslab check --csv out.csv --" "--allow-outside --grade --grades --group --html --jobs --json --roster --template --worksheet --worksheet-out"
expect "serieslab check 3 --" "--a --b --course --e --json --n --n0 --rows"
expect "serieslab table 3 --terms " "--a --b --course --csv --e --n --n0 --rows"
expect "serieslab terms 5" "5 50 51 52 53 54 55"
expect "serieslab terms 3 --row " "0 1 10 2 3 4 5 6 7 8 9"
expect "serieslab terms 3 --row 4 " "--a --all --b --course --double --e --n --n0 --rows"
expect "serieslab terms 3 -0.5 --d" "--double"
expect "serieslab plot 3 " "--a --b --course --e --error --n --n0 --rows --svg"
expect "serieslab plot 3 --svg res" "results"
expect "serieslab plot 3 --svg out.svg " "--a --b --course --e --error --n --n0 --rows"
expect "serieslab check -- 3 " "my_program output.txt results"
expect "serieslab table -- " "$entries all"
expect "serieslab table -- 3 " ""
# A course's values are typed; its file is a file.
expect "serieslab table 3 --a " ""
expect "serieslab check 3 --course res" "results"
expect "serieslab search " ""
expect "serieslab list " ""
expect "serieslab similar " "my_program output.txt results"
expect "serieslab similar a.c b.c --" "--html --json --template --threshold"
expect "serieslab similar a.c --threshold " ""

# The entries the completion offers are the catalogue's.
[ "$("$exe" list | wc -l)" -eq 56 ] || fail "the catalogue no longer has 56 entries"

# Commands and options: those --help lists. A command's line under its
# commands' heading starts with two blanks and its name; its options are the
# --words on it.
help=$("$exe" --help)
section() { awk -v title="$1:" '$0 == title {on = 1; next} /^[^ ].*:$/ {on = 0} on'; }
commands=$(section Команды <<<"$help" | sed -n 's/^  \([a-z][a-z]*\)\( .*\)\{0,1\}$/\1/p')
options=$(section Параметры <<<"$help" | grep -o '^  --[a-z]*' | tr -d ' ')
[ -n "$commands" ] && [ -n "$options" ] || fail "no commands or options found in --help"
expect "serieslab " "$(printf '%s\n' $commands $options | sort -u | tr '\n' ' ' | sed 's/ $//')"
# A command's line, with the lines it hangs on to where it is wrapped (they
# start with an option or a bracket).
commandLines() {
  section Команды <<<"$help" |
    awk -v name="$1" '$1 == name && /^  [a-z]/ {on = 1; print; next}
                      on && /^      [[-]/ {print; next} {on = 0}'
}
for command in $commands; do
  wanted=$(commandLines "$command" | grep -o -- '--[a-z-]*' | sort -u |
           tr '\n' ' ' | sed 's/ $//')
  # ПАРАМЕТРЫ stands for a course's options, which its own section lists.
  if commandLines "$command" | grep -q ПАРАМЕТРЫ; then
    wanted=$(printf '%s\n' $wanted $(section "Параметры курса" <<<"$help" | grep -o -- '--[a-z0-9]*') |
             sort -u | tr '\n' ' ' | sed 's/ $//')
  fi
  expect "serieslab $command --" "$wanted"
done

finish "completion: all cases pass"
