#!/usr/bin/env bash
# The Windows executable's interactive program under wine, in a real terminal:
# each case starts it in its own tmux server (wine shows a console program's
# screen buffer on the terminal it runs in), types keys with send-keys and reads
# the terminal with capture-pane.
# Usage: console_test.sh CASE RUNNER... EXECUTABLE
# where RUNNER... runs a Windows program (windows/wine-run PREFIX).
set -euo pipefail

case_name=$1
shift
command=$(printf "'%s' " "$@")
socket="serieslab-wine-$case_name-$$"
wait_seconds=20  # wine is slow on a busy machine
source "$(dirname "$0")/../tmux_session.sh"
trap 'tmx kill-server 2>/dev/null || true' EXIT

# Starts the program on a terminal of 80 columns and $1 rows.
start() {
  start_session "$1" "env LC_ALL=C.UTF-8 TERM=tmux-256color $command"
  wait_for "Лр.№3" 90
}

# The program has ended with status $1, its last screen is still there and the
# terminal's modes are back.
expect_exit() {
  wait_for "exit status $1"
  wait_for "icanon echo"
  [ "$(tmx display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is hidden after the program"
}

readonly last_row='             X= 0.900000  SN= 0.552832  SE= 0.556826  Y= 0.552486'

case $case_name in
  main_screen)
    start 60
    expect_row 3 "$title"
    expect_row 7 "$menu"
    # The title is bright cyan on the blue frame.
    colours | sed -n 3p | grep -qF $'\e[96m' || fail "title not bright cyan"
    colours | sed -n 1,8p | grep -qF $'\e[44m' || fail "frame not on blue"
    [ "$(tmx display -p '#{cursor_flag}')" = 0 ] || fail "the cursor is shown on the main screen"
    ;;
  table)
    start 60
    keys 2
    wait_for "Введите № функции:"
    keys 3 Enter
    wait_for "Y= 0.552486"
    expect_row 10 "             Таблица значений функции 1/(1+x*x):"
    expect_row 24 "$last_row"
    # Esc ends the program with status 0; the table stays in the terminal.
    keys Escape
    expect_exit 0
    screen | grep -qF "Y= 0.552486" || fail "the last screen is gone"
    ;;
  search)
    search_sqrt
    # Typed Cyrillic comes back as typed; nothing is found for it.
    keys 1
    type_text "синус"
    wait_for "поиска: синус"
    keys Enter
    wait_for "По Вашему запросу 'синус' ничего не найдено"
    ;;
  absence)
    start 60
    keys 2
    wait_for "Введите № функции:"
    type_text 56
    keys Enter
    wait_for "Функция с номером = '56' отсутствует"
    expect_row 10 "           Функция с номером = '56' отсутствует"
    colours | sed -n 10p | grep -qF $'\e[91m' || fail "message not light red"
    ;;
  interrupt)
    start 60
    keys 1
    type_text ab
    wait_for "поиска: ab"
    keys C-c
    expect_exit 130
    wait_for "Введите строку поиска: ab"
    ;;
  small_window)
    # A window of 24 rows: the view holds the cursor, the status line says
    # which rows are shown, PgDn moves the view.
    start 24
    wait_for "Строки 1–23 из 60"
    keys NPage
    wait_for "Строки 23–45 из 60"
    keys PPage
    wait_for "Строки 1–23 из 60"
    keys 2
    wait_for "Введите № функции:"
    keys 3 Enter
    wait_for "Y= 0.552486"
    wait_for "из 60 · PgUp/PgDn — прокрутка"
    keys Escape
    expect_exit 0
    ;;
  command_line)
    # In a console window the command-line mode writes characters, not UTF-8
    # bytes, and takes its arguments in any script: the tables, the messages,
    # --version and --help alike.
    tmx new-session -d -x 80 -y 30 \
      "env LC_ALL=C.UTF-8 $command table 3; $command search синус; echo \"exit status \$?\"; exec sleep 600"
    wait_for "exit status 1" 90
    screen | grep -qxF "Таблица значений функции 1/(1+x*x):" || fail "no table heading"
    screen | grep -qxF "${last_row#             }" || fail "no last row"
    screen | grep -qxF "По Вашему запросу 'синус' ничего не найдено" || fail "no message"
    tmx new-window \
      "env LC_ALL=C.UTF-8 $command --help; $command --version; echo \"exit status \$?\"; exec sleep 600"
    wait_for "exit status 0" 90
    screen | grep -qE "^serieslab [0-9.]+( \(коммит [0-9a-f]+(, с изменениями)?\))?$" || fail "--version garbled"
    screen | grep -qF "Печатает версию и коммит, из которого собрана программа." || fail "--help garbled"
    ! screen | grep -qF "Ð" || fail "UTF-8 bytes shown as characters"
    ;;
  classic_check)
    # The classic console: colours as the console's own attributes, never as
    # escape sequences shown as text, and √ where its font has no ✓.
    fixture=$(dirname "$0")/../fixtures/check/float_printf_cp1251.txt
    tmx new-session -d -x 80 -y 30 \
      "env -u WT_SESSION LC_ALL=C.UTF-8 $command check 3 '$fixture'; echo \"exit status \$?\"; exec sleep 600"
    wait_for "exit status 0" 90
    text=$(screen)
    grep -qF "X=0.900000     SN √  SE √  Y √" <<<"$text" || fail "no row with √"
    ! grep -qF "[3" <<<"$text" || fail "escape sequences shown as text"
    text=$(colours)
    grep -qF $'\e[32m' <<<"$text" || fail "no green from the console's attributes"
    ;;
  classic_plot)
    # The picture in marks that the console's font has, in colour, no raw
    # escape sequences.
    tmx new-session -d -x 80 -y 30 \
      "env -u WT_SESSION LC_ALL=C.UTF-8 $command plot 3; echo \"exit status \$?\"; exec sleep 600"
    wait_for "exit status 0" 90
    text=$(screen)
    grep -qF "* Y   + SN   o SE   # несколько" <<<"$text" || fail "no legend of marks"
    grep -qF "└" <<<"$text" || fail "no x axis"
    ! grep -q "^$" <<<"$text" || fail "lines that fill the window and leave empty ones"
    ! grep -qF "[3" <<<"$text" || fail "escape sequences shown as text"
    ! LC_ALL=C grep -q $'\xe2[\xa0-\xa3][\x80-\xbf]' <<<"$text" || fail "braille the font lacks"
    ;;
  dropped_file)
    # A file dragged onto the program, its one argument (a Windows path): the
    # program asks for the variant, checks the file and waits for a key.
    fixture=$(cd "$(dirname "$0")/../fixtures/check" && pwd)/float_printf_cp1251.txt
    windows_path="Z:${fixture//\//\\}"
    tmx new-session -d -x 80 -y 30 \
      "env LC_ALL=C.UTF-8 $command '$windows_path'; echo \"exit status \$?\"; exec sleep 600"
    wait_for "Введите номер варианта" 90
    type_text 56
    keys Enter
    wait_for "Варианта '56' нет"
    type_text 3
    keys Enter
    wait_for "Совпало строк: 11 из 11."
    wait_for "Нажмите любую клавишу"
    sleep 1
    ! screen | grep -qF "exit status" || fail "ended without waiting for a key"
    keys x
    wait_for "exit status 0"
    ;;
  restore)
    # EXECUTABLE is console_restore_test: after its settings it opens the
    # console and ends it with Esc, then with Ctrl-C.
    tmx new-session -d -x 80 -y 60 "$command; echo \"exit status \$?\"; exec sleep 600"
    wait_for "Esc" 90
    keys Escape
    wait_for "exit status" 30
    screen | grep -qxF "restore: all passed" || fail "not all restored"
    wait_for "exit status 0"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "passed: $case_name"
