#!/usr/bin/env bash
# `plot` and `terms` on a real terminal, in tmux: what they show depends on it
# (its width and height, colour, UTF-8). Usage: series_terminal_test.sh SERIESLAB CASE
set -euo pipefail
export LC_ALL=C.UTF-8

exe=$1
case_name=$2
socket="serieslab-series-$case_name-$$"
source "$(dirname "$0")/tmux_session.sh"
trap 'tmx kill-server 2>/dev/null || true' EXIT

# Runs the program with arguments $3... on a terminal of $1 x $2 and waits for
# it to end with exit status $STATUS (0 unless set); further settings come in
# the environment variable SETTINGS.
run() {
  local columns=$1 rows=$2
  shift 2
  tmx start-server \; set-option -g history-limit 20000 \; new-session -d -x "$columns" -y "$rows" \
    "env LC_ALL=C.UTF-8 TERM=tmux-256color ${SETTINGS:-} '$exe' $*; echo \"exit status \$?\"; exec sleep 600"
  local i
  for ((i = 0; i < 300; ++i)); do
    tmx capture-pane -p -S - | grep -q "^exit status" && break
    sleep 0.1
  done
  tmx capture-pane -p -S - | grep -q "^exit status ${STATUS:-0}$" || fail "the program did not end well"
}

# What the program wrote, lines that wrapped joined again (from a variable, so
# grep -q never cuts a pipe short).
screen() {
  local text
  text=$(tmx capture-pane -p -J -S -)
  sed '/^exit status/,$d' <<<"$text"
}
# Whether what the program wrote matches a pattern of grep.
shows() {
  local text
  text=$(screen)
  grep -q -- "$1" <<<"$text"
}

# Braille patterns, U+2801 to U+28FF, by their UTF-8 bytes.
braille() {
  local text
  text=$(cat)
  LC_ALL=C grep -q $'\xe2[\xa0-\xa3][\x80-\xbf]' <<<"$text"
}
# The widest line in characters.
widest() {
  local text line w=0
  text=$(screen)
  while IFS= read -r line; do
    ((${#line} > w)) && w=${#line}
  done <<<"$text"
  echo "$w"
}

# The picture in colour with braille dots, no wider than the terminal, the
# axes and the legend in place; the table's own check of the curves is in the
# unit tests.
plot_on() {
  local columns=$1
  run "$columns" 40 plot 52
  shows '^log(2\*cos(x/2)), вариант 52: Y, SN и SE' || fail "no title"
  shows '⣿ Y' || fail "no legend"
  screen | sed 1,2d | braille || fail "no braille dots"
  shows '└─*┬' || fail "no x axis"
  [ "$(screen | wc -l)" -le 39 ] || fail "taller than the terminal leaves"
  [ "$(widest)" -le "$columns" ] || fail "wider than $columns columns"
  local coloured
  coloured=$(tmx capture-pane -p -e)
  grep -q $'\e\\[3[124]m' <<<"$coloured" || fail "no colour"
  # Bright colours, white above all, vanish on a light background.
  ! grep -q $'\e\\[9[0-7]m' <<<"$coloured" || fail "a bright colour"
}

case $case_name in
  plot_80) plot_on 80 ;;
  plot_200) plot_on 200 ;;
  plot_no_colour)
    SETTINGS="NO_COLOR=1" run 80 30 plot 3
    shows '\* Y   + SN   o SE   # несколько' || fail "no legend of marks"
    ! screen | braille || fail "braille without colour"
    coloured=$(tmx capture-pane -p -e)
    ! grep -q $'\e\\[3[1-7]m' <<<"$coloured" || fail "colour with NO_COLOR"
    ;;
  plot_small)
    # Too small a terminal gets a message, not a picture that wraps.
    STATUS=1 run 30 10 plot 3
    shows 'окно 30 × 10 мало для графика (нужно от 40 × [0-9]*)' || fail "no message"
    shows 'plot 3 --svg' || fail "no way out named"
    ! shows '└' || fail "a picture drawn anyway"
    ;;
  plot_pipe)
    # A pipe has no size: huge COLUMNS and LINES are capped.
    bytes=$(COLUMNS=9999 LINES=9999 "$exe" plot 3 | wc -c)
    ((bytes < 1000000)) || fail "$bytes bytes into a pipe"
    bytes=$(COLUMNS=99999999999999999999 LINES=-5 "$exe" plot 3 | wc -c)
    ((bytes > 1000 && bytes < 1000000)) || fail "$bytes bytes for out-of-range sizes"
    ;;
  terms_shortened)
    run 80 30 terms 0 --row 2
    shows 'пропущено строк: 5380 (все покажет --all)' || fail "not shortened"
    [ "$(screen | grep -c '^ *[0-9]\+  ')" -eq 30 ] || fail "not 20 + 10 terms"
    screen | tail -n 1 | grep -q 'terms=5410$' || fail "no summary"
    ;;
  terms_all)
    run 80 30 terms 0 --row 2 --all
    ! shows 'пропущено' || fail "shortened despite --all"
    [ "$(screen | grep -c '^ *[0-9]\+  ')" -eq 5410 ] || fail "not every term"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "ok $case_name"
