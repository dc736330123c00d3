#!/usr/bin/env bash
# `plot` and `terms` on a real terminal, in tmux: what they show depends on it
# (its width and height, colour, UTF-8). Usage: series_terminal_test.sh SERIESLAB CASE
set -euo pipefail
export LC_ALL=C.UTF-8

exe=$1
case_name=$2
socket="serieslab-series-$case_name-$$"
source "$(dirname "$0")/tmux_session.sh"
work_log=$(mktemp)
trap 'tmx kill-server 2>/dev/null || true; rm -f "$work_log"' EXIT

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
  readable_colours
}

# The colours of the picture, read from the terminal's SGR codes, on a dark
# and on a light background (tmux's own): three for the curves, no background
# of the picture's own, and every colour readable on both. Readable: a
# contrast of 2.5 or more against black and against white in each palette of
# the table (the sixteen colours as xterm, the VGA text mode and the Windows
# and GNOME terminals show them); the terminal's own text colour (39) always is.
readable_colours() {
  local background codes
  for background in "bg=black,fg=white" "bg=white,fg=black"; do
    tmx set-option -w window-style "$background"
    codes=$(tmx capture-pane -p -e | grep -o $'\e\\[[0-9;]*m' | tr -d '\033[m' | tr ';' '\n' | sort -un)
    awk -v on="$background" '
      function channel(hex, at,   v) {
        v = index("0123456789abcdef", substr(hex, at, 1)) * 16 + index("0123456789abcdef", substr(hex, at + 1, 1)) - 17
        v /= 255
        return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ^ 2.4
      }
      function luminance(hex) { return 0.2126 * channel(hex, 1) + 0.7152 * channel(hex, 3) + 0.0722 * channel(hex, 5) }
      BEGIN {
        n = split("xterm vga windows gnome", palettes, " ")
        colour["xterm", 31] = "cd0000"; colour["vga", 31] = "aa0000"; colour["windows", 31] = "c50f1f"; colour["gnome", 31] = "cc0000"
        colour["xterm", 32] = "00cd00"; colour["vga", 32] = "00aa00"; colour["windows", 32] = "13a10e"; colour["gnome", 32] = "4e9a06"
        colour["xterm", 33] = "cdcd00"; colour["vga", 33] = "aa5500"; colour["windows", 33] = "c19c00"; colour["gnome", 33] = "c4a000"
        colour["xterm", 34] = "0000ee"; colour["vga", 34] = "0000aa"; colour["windows", 34] = "0037da"; colour["gnome", 34] = "3465a4"
        colour["xterm", 35] = "cd00cd"; colour["vga", 35] = "aa00aa"; colour["windows", 35] = "881798"; colour["gnome", 35] = "75507b"
        colour["xterm", 36] = "00cdcd"; colour["vga", 36] = "00aaaa"; colour["windows", 36] = "3a96dd"; colour["gnome", 36] = "06989a"
        colour["xterm", 91] = "ff0000"; colour["vga", 91] = "ff5555"; colour["windows", 91] = "e74856"; colour["gnome", 91] = "ef2929"
        colour["xterm", 92] = "00ff00"; colour["vga", 92] = "55ff55"; colour["windows", 92] = "16c60c"; colour["gnome", 92] = "8ae234"
        colour["xterm", 93] = "ffff00"; colour["vga", 93] = "ffff55"; colour["windows", 93] = "f9f1a5"; colour["gnome", 93] = "fce94f"
        colour["xterm", 94] = "5c5cff"; colour["vga", 94] = "5555ff"; colour["windows", 94] = "3b78ff"; colour["gnome", 94] = "729fcf"
        colour["xterm", 95] = "ff00ff"; colour["vga", 95] = "ff55ff"; colour["windows", 95] = "b4009e"; colour["gnome", 95] = "ad7fa8"
        colour["xterm", 96] = "00ffff"; colour["vga", 96] = "55ffff"; colour["windows", 96] = "61d6d6"; colour["gnome", 96] = "34e2e2"
      }
      $1 == "" || $1 == 0 || $1 == 39 || $1 == 49 { next }
      ($1 >= 40 && $1 <= 48) || ($1 >= 100 && $1 <= 107) { print "on " on ": a background of its own, " $1; bad = 1; next }
      !(("xterm", $1) in colour) { print "on " on ": colour " $1 " outside the table"; bad = 1; next }
      {
        ++curves
        for (i = 1; i <= n; ++i) {
          l = luminance(colour[palettes[i], $1])
          onBlack = (l + 0.05) / 0.05; onWhite = 1.05 / (l + 0.05)
          if (onBlack < 2.5 || onWhite < 2.5) {
            printf "on %s: colour %d in the %s palette: contrast %.1f on black, %.1f on white\n", on, $1, palettes[i], onBlack, onWhite
            bad = 1
          }
        }
      }
      END {
        if (curves != 3) { print "on " on ": " curves + 0 " colours for three curves"; bad = 1 }
        exit bad
      }' <<<"$codes" >"$work_log" 2>&1 || fail "$(cat "$work_log")"
  done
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
  help_60)
    # --help wraps at the terminal's width.
    run 60 40 --help
    shows 'Проверяет целую группу' || fail "no --help"
    [ "$(widest)" -le 59 ] || fail "--help wider than 59 columns on a terminal of 60"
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
