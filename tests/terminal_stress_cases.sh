# Cases for terminal_test.sh that put the interactive program under stress:
# hostile keys, resizes while typing, a long paste, Ctrl-Z and fg, and the
# terminal closed under it. Read by terminal_test.sh, whose helpers they use.
# In the sanitizer build every report the program makes is written to a file
# in $work, and any such file fails the case.

sanitizer_logs() {
  echo "ASAN_OPTIONS=${ASAN_OPTIONS:-}:log_path=$work/sanitizer" \
    "UBSAN_OPTIONS=${UBSAN_OPTIONS:-}:log_path=$work/sanitizer"
}

expect_no_sanitizer_report() {
  local report
  for report in "$work"/sanitizer.*; do
    [ -e "$report" ] || continue
    cat "$report"
    fail "the sanitizers reported a fault"
  done
}

# The absence message for what was typed at "2" (a long text wraps: its
# beginning and the end of the message are looked for).
expect_absent() {
  keys 2
  wait_for "Введите № функции:"
  type_text "$1"
  keys Enter
  if [ ${#1} -lt 40 ]; then
    wait_for "Функция с номером = '$1' отсутствует"
  else
    wait_for "Функция с номером = '${1:0:40}"
    wait_for "' отсутствует"
  fi
}

case_hostile_keys() {
  start 60 "$(sanitizer_logs)"
  # Function, cursor and editing keys and Ctrl chords at the main screen.
  keys F1 F2 F5 F10 F12 Up Down Left Right Home End IC DC BTab C-a C-@ Tab
  settle
  expect_row 7 "$menu"
  # The same while typing; then a paste of hundreds of characters with
  # printf conversions, quotes and Cyrillic in it.
  keys 1
  wait_for "Введите строку поиска:"
  keys F1 Up Left DC Home End PageUp F12
  local paste
  paste=$(printf '%%s%%n%%x\x27"\\ ёжЖ 12 x*x %.0s' {1..30})
  type_text "$paste"
  keys Enter
  wait_for "ничего не найдено"
  wait_for "По Вашему запросу '%s%n%x'\"\\' ничего не найдено"
  # Numbers at and past the limits of int, and things that are no numbers.
  local entry
  for entry in 2147483647 2147483648 -2147483648 -2147483649 99999999999999999999 +-5 - +; do
    expect_absent "$entry"
  done
  expect_absent "$(printf '9%.0s' {1..99})"
  # An escape sequence that means nothing, in the middle of an entry.
  keys 2
  wait_for "Введите № функции:"
  type_text $'1\e[99;99~2'
  settle
  keys Escape
  settle
  keys 2 3 Enter
  wait_for "X= 0.900000  SN= 0.552832  SE= 0.556826  Y= 0.552486"
  keys Escape
  expect_exit 0
  expect_no_sanitizer_report
}

case_resize_while_typing() {
  start 60 "$(sanitizer_logs)"
  keys 2
  wait_for "Введите № функции:"
  type_text 1
  wait_for "функции: 1"
  tmx resize-window -x 80 -y 24
  wait_for "PgUp/PgDn"
  local size
  for size in 40x10 2x2 132x70 10x3 80x60 79x59 80x24; do
    tmx resize-window -x "${size%x*}" -y "${size#*x}"
    sleep 0.05
  done
  wait_for "Введите № функции: 1"
  type_text 2
  wait_for "функции: 12"
  keys Enter
  wait_for "Таблица значений функции 1/sqrt(1-x*x):"
  tmx resize-window -x 80 -y 60
  wait_for "X= 0.900000  SN= 2.291318  SE= 2.293786  Y= 2.294158"
  keys Escape
  expect_exit 0
  expect_no_sanitizer_report
}

case_long_paste() {
  start 60 "$(sanitizer_logs)"
  # 10 000 characters in one paste: the entry keeps 99 of them and refuses the rest.
  keys 1
  wait_for "Введите строку поиска:"
  type_text "$(printf 'q%.0s' {1..10000})"
  keys Enter
  wait_for "ничего не найдено"
  [ "$(screen | tr -cd q | wc -c)" = 99 ] || fail "the search did not keep 99 characters"
  keys 2
  wait_for "Введите № функции:"
  type_text "$(printf '1%.0s' {1..10000})"
  keys Enter
  wait_for "отсутствует"
  keys Escape
  expect_exit 0
  expect_no_sanitizer_report
}

case_suspend_resume() {
  # Job control needs an interactive shell in the pane.
  tmx new-session -d -x 80 -y 60 "env PS1='shell> ' bash --norc --noprofile -i"
  # Typed before the shell is ready, the line would run without job control.
  wait_for "shell>"
  local modes="stty -a | grep -o -- '-\\?icanon\\|-\\?echo ' | tr -d ' ' | tr '\\n' ' '; echo"
  # In a subshell, so that what follows the program still runs after fg.
  type_text "(env LC_ALL=C.UTF-8 TERM=tmux-256color $(sanitizer_logs) '$exe'; echo \"exit status \$?\"; $modes)"
  keys Enter
  wait_for "Лр.№3"
  keys 2 3 Enter
  wait_for "X= 0.900000  SN= 0.552832  SE= 0.556826  Y= 0.552486"
  settle
  local before
  before=$(colours)
  local program i
  program=$(pgrep -t "$(flag pane_tty | sed 's|^/dev/||')" -x serieslab) || fail "program not found"
  keys C-z
  # Stopped, with the shell's prompt back.
  for ((i = 0; i < 100; ++i)); do
    [[ $(ps -o stat= -p "$program") == T* ]] && break
    sleep 0.1
  done
  [[ $(ps -o stat= -p "$program") == T* ]] || fail "Ctrl-Z did not stop the program"
  # The shell may print its prompt before the program has left the alternate
  # screen, where the prompt is then lost with it: an empty line asks again.
  keys Enter
  for ((i = 0; i < 100; ++i)); do
    [ "$(screen | grep -c '^shell>')" -ge 2 ] && break
    sleep 0.1
  done
  [ "$(screen | grep -c '^shell>')" -ge 2 ] || fail "no prompt after Ctrl-Z"
  # While it is stopped the shell has the terminal, in its own modes.
  expect_flag alternate_on 0
  expect_flag cursor_flag 1
  type_text "$modes"
  keys Enter
  wait_for "icanon echo"
  keys fg Enter
  wait_for "X= 0.900000  SN= 0.552832  SE= 0.556826  Y= 0.552486"
  settle
  [ "$(colours)" = "$before" ] || fail "the screen did not come back whole after fg"
  keys 1 x Enter
  wait_for "55  -  log(1/tan(x/2))/2"
  keys Escape
  expect_exit 0
  expect_no_sanitizer_report
}

# The pane is killed under the program while it waits for typed input: it
# must end within a few seconds without burning the processor meanwhile, with
# SIGHUP left to its default and with SIGHUP ignored.
case_closed_terminal() {
  local hangup pid ticks first i
  for hangup in default ignored; do
    tmx kill-server 2>/dev/null || true
    rm -f "$work/pid"
    local trap_hup=""
    [ "$hangup" = ignored ] && trap_hup="trap '' HUP;"
    tmx new-session -d -x 80 -y 60 \
      "$trap_hup echo \$\$ >'$work/pid'; exec env LC_ALL=C.UTF-8 TERM=tmux-256color $(sanitizer_logs) '$exe'"
    wait_for "Лр.№3"
    pid=$(cat "$work/pid")
    keys 1
    type_text abc
    wait_for "поиска: abc"
    tmx kill-pane
    first=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)
    ticks=$first
    for ((i = 0; i < 50; ++i)); do
      [ -e "/proc/$pid" ] || break
      ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo "$ticks")
      sleep 0.1
    done
    [ -e "/proc/$pid" ] && [ "$(awk '{print $3}' "/proc/$pid/stat")" != Z ] &&
      fail "SIGHUP $hangup: still running 5 s after its terminal closed ($((ticks - first)) ticks of CPU)"
    [ $((ticks - first)) -lt 100 ] || fail "SIGHUP $hangup: $((ticks - first)) ticks of CPU after its terminal closed"
  done
  expect_no_sanitizer_report
}
