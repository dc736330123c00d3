#!/usr/bin/env bash
# The interactive program end to end in a real terminal: each case starts the
# built program in its own tmux server, types keys with send-keys and reads the
# terminal with capture-pane. Usage: terminal_test.sh SERIESLAB CASE
set -euo pipefail

exe=$1
case_name=$2
work=$(mktemp -d)
socket="serieslab-test-$case_name-$$"
source "$(dirname "$0")/tmux_session.sh"
cleanup() {
  tmx kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the program on a terminal of 80 columns and $1 rows; further words are
# environment settings.
start() {
  local rows=$1
  shift
  start_session "$rows" "env LC_ALL=C.UTF-8 TERM=tmux-256color $* '$exe'"
  wait_for "Лр.№3"
}

flag() { tmx display -p "#{$1}"; }

# Waits until the terminal shows no change for a moment.
settle() {
  local before after i
  before=$(colours)
  for ((i = 0; i < 100; ++i)); do
    sleep 0.1
    after=$(colours)
    [ "$after" = "$before" ] && return 0
    before=$after
  done
}

expect_flag() {
  local actual
  actual=$(flag "$1")
  [ "$actual" = "$2" ] || fail "$1 is $actual, expected $2"
}

readonly top='         ╔══════════════════════════════════════════════════════════╗'

# The program has ended with status $1: its last screen is still there, the
# cursor is shown, the modes are back and no alternate screen is left on.
expect_exit() {
  wait_for "exit status $1"
  wait_for "icanon echo"
  expect_flag cursor_flag 1
  expect_flag alternate_on 0
  expect_flag keypad_flag 0
}

# Further cases, kept beside this script, are functions named case_NAME.
for cases in "$(dirname "$0")"/terminal_*_cases.sh; do source "$cases"; done

case $case_name in
  main_screen)
    # A bare C locale still shows the frame's glyphs: the program takes UTF-8.
    start 60 LC_ALL=C
    expect_row 1 "$top"
    expect_row 3 "$title"
    expect_row 7 "$menu"
    expect_row 9 ""
    expect_flag cursor_flag 0
    # The first screen clears in the terminal's own colours: only the frame is
    # blue; the title is bright cyan on blue.
    colours | sed -n 3p | grep -qF $'\e[96m' || fail "title not bright cyan"
    colours | sed -n 3p | grep -qF $'\e[44m' || fail "frame not on blue"
    colours | sed -n 10,60p | grep -qF $'\e[44m' && fail "rows below the frame are blue"
    before=$(colours)
    keys x F5 Up
    settle
    [ "$(colours)" = "$before" ] || fail "other keys changed the screen"
    # From the second screen on the whole screen is blue.
    keys 2 Escape
    settle
    colours | head -1 | sed 's/ .*//' | grep -qF $'\e[44m' || fail "second screen not blue from column 1"
    expect_row 10 ""
    keys Escape
    expect_exit 0
    expect_row 1 "$top"
    expect_row 7 "$menu"
    ;;

  table)
    start 60
    keys 2
    wait_for "Введите № функции:"
    expect_flag cursor_flag 1
    type_text 3
    wait_for "функции: 3"
    colours | sed -n 10p | grep -qF $'\e[97m3' || fail "typed input not bright white"
    expect_flag cursor_x 29
    keys Enter
    wait_for "Таблица значений функции 1/(1+x*x):"
    wait_for "X=-0.700000  SN= 0.671141  SE= 0.668910  Y= 0.671141"
    wait_for "X= 0.900000  SN= 0.552832  SE= 0.556826  Y= 0.552486"
    keys 2 0 Enter
    wait_for "Таблица значений функции x/2:"
    keys Escape
    expect_exit 0
    wait_for "Таблица значений функции x/2:"
    ;;

  search)
    search_sqrt
    expect_row 17 "             40  -  x*atan(x)-log(sqrt(1+x*x))"
    expect_row 19 ""
    # Enter on an empty entry keeps waiting; the search is case-sensitive.
    keys 1 Enter Enter
    type_text SIN
    keys Enter
    wait_for "По Вашему запросу 'SIN' ничего не найдено"
    expect_row 10 "           По Вашему запросу 'SIN' ничего не найдено"
    colours | sed -n 10p | grep -qF $'\e[91m' || fail "message not light red"
    # Typed Cyrillic comes back as typed.
    keys 1
    type_text "синус"
    wait_for "поиска: синус"
    keys Enter
    wait_for "По Вашему запросу 'синус' ничего не найдено"
    # "x" matches all 56; the last lines scroll the screen.
    keys 1 x Enter
    wait_for "55  -  log(1/tan(x/2))/2"
    expect_row 2 "             0  -  x/2"
    expect_row 53 "(1-x))/2"
    # Esc while typing abandons the command.
    keys 1
    type_text abc
    wait_for "поиска: abc"
    keys Escape
    wait_for "$menu"
    settle
    expect_row 10 ""
    expect_flag cursor_flag 0
    ;;

  absence)
    start 60
    for entry in 56 -1 abc 99999999999 " 7x"; do
      keys 2
      wait_for "Введите № функции:"
      type_text "$entry"
      keys Enter
      case $entry in
        " 7x") shown=7 ;;  # the number is read up to the first non-digit
        *) shown=$entry ;;
      esac
      [ "$shown" = 7 ] && { wait_for "Таблица значений функции"; continue; }
      wait_for "Функция с номером = '$shown' отсутствует"
      expect_row 10 "           Функция с номером = '$shown' отсутствует"
    done
    # The entry holds 99 characters; more are refused.
    keys 1
    type_text "$(printf 'y%.0s' {1..120})"
    wait_for "$(printf 'y%.0s' {1..20})"
    settle
    [ "$(screen | tr -cd y | wc -c)" = 99 ] || fail "the entry did not stop at 99 characters"
    keys Escape
    wait_for "$menu"
    ;;

  interrupt)
    start 60
    keys 1
    type_text ab
    wait_for "поиска: ab"
    keys C-c
    expect_exit 130
    expect_row 3 "$title"
    wait_for "Введите строку поиска: ab"
    ;;

  signals)
    for signal in TERM:143 HUP:129 SEGV:139; do
      tmx kill-server 2>/dev/null || true
      socket="serieslab-test-$case_name-${signal%%:*}-$$"
      start 60
      program=$(pgrep -P "$(flag pane_pid)" -x serieslab) || fail "program not found"
      kill -"${signal%%:*}" "$program"
      expect_exit "${signal##*:}"
    done
    ;;

  signal_mid_character)
    # Half of a two-byte character leaves curses waiting for the rest; a stop
    # signal must still end the program at once.
    start 60
    keys 1
    wait_for "поиска:"
    keys -H c3
    sleep 0.2
    program=$(pgrep -P "$(flag pane_pid)" -x serieslab) || fail "program not found"
    kill -TERM "$program"
    expect_exit 143
    ;;

  end_of_input)
    # The terminal goes away under a program that ignores the hangup: the end
    # of input alone must end it.
    tmx new-session -d -x 80 -y 60 \
      "trap '' HUP; env LC_ALL=C.UTF-8 TERM=tmux-256color '$exe'; echo \$? >'$work/status'"
    wait_for "Лр.№3"
    tmx kill-server
    for ((i = 0; i < 100; ++i)); do
      [ -s "$work/status" ] && break
      sleep 0.1
    done
    [ "$(cat "$work/status" 2>/dev/null)" = 1 ] || fail "did not end with status 1 on end of input"
    ;;

  small_terminal)
    start 24
    expect_row 1 "$top"
    expect_row 24 " Строки 1–23 из 60 · PgUp/PgDn — прокрутка"
    keys 1 x Enter
    wait_for " Строки 38–60 из 60 · PgUp/PgDn — прокрутка"
    expect_row 21 "         54  -  -log(abs(2*sin(x/2)))"
    # PgUp and PgDn move the view only.
    keys PageUp
    wait_for " Строки 16–38 из 60"
    keys PageUp PageUp
    wait_for " Строки 1–23 из 60"
    expect_row 2 "             0  -  x/2"
    keys PageDown
    wait_for " Строки 23–45 из 60"
    # Typing brings the cursor back into view.
    keys 2
    wait_for "Введите № функции:"
    expect_row 10 "         Введите № функции:"
    keys 4 Enter
    wait_for "Таблица значений функции 1/pow(1+x,2):"
    # A resize redraws at once: on 80 x 60 the status line goes.
    tmx resize-window -x 80 -y 60
    wait_for "$top"
    settle
    screen | grep -qF "PgUp/PgDn" && fail "status line left on a full-size terminal"
    tmx resize-window -x 40 -y 10
    wait_for "столбцы"
    keys Escape
    expect_exit 0
    ;;

  unusable_terminal)
    tmx new-session -d -x 80 -y 24 \
      "for type in nosuchterm dumb; do TERM=\$type '$exe'; echo \"exit status \$?\"; done; exec sleep 600"
    wait_for "'nosuchterm' неизвестен"
    wait_for "'dumb' не умеет"
    # The status follows the message once the program has ended, which takes a
    # moment longer in the sanitizer build.
    for ((i = 0; i < 100; ++i)); do
      [ "$(screen | grep -c 'exit status')" = 2 ] && break
      sleep 0.1
    done
    [ "$(screen | grep -c 'exit status 2')" = 2 ] || fail "not two refusals with status 2"
    ;;

  not_a_terminal)
    set +e
    message=$("$exe" </dev/null 2>&1 >/dev/null)
    status=$?
    set -e
    [ "$status" = 2 ] || fail "status $status without a terminal"
    [ "$(printf '%s\n' "$message" | wc -l)" = 1 ] || fail "more than one line: $message"
    grep -qF "serieslab --help" <<<"$message" || fail "no pointer to --help: $message"
    ;;

  *)
    declare -F "case_$case_name" >/dev/null || { echo "unknown case $case_name"; exit 1; }
    "case_$case_name"
    ;;
esac
echo "passed: $case_name"
