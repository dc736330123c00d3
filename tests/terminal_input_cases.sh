# Cases for terminal_test.sh on what the terminal sends besides plain keys:
# bytes that are no character, escape sequences whole, split or unknown, and
# signals whose default ends the program. Read by terminal_test.sh, whose
# helpers they use.

# The search prompt with "ab" typed, ready for more.
search_prompt_with_ab() {
  keys 1
  wait_for "Введите строку поиска:"
  type_text ab
  wait_for "поиска: ab"
}

# The program is still running with "поиска: $1" on row 10 after what was sent.
expect_entry() {
  settle
  screen | grep -q "exit status" && fail "the program ended"
  expect_row 10 "         Введите строку поиска: $1"
}

case_stray_bytes() {
  start 60
  search_prompt_with_ab
  # A word in Windows-1251 in a UTF-8 terminal, and a run of lone lead and
  # continuation bytes: none of them is a character; the keyboard goes on.
  keys -H f1 e8 ed f3 f1
  local i
  for ((i = 0; i < 40; ++i)); do keys -H c3 e2 80 ff fe; done
  type_text cd
  expect_entry abcd
  keys BSpace BSpace BSpace BSpace
  type_text "sin"
  keys Enter
  wait_for "26  -  sin(x)"
  keys Escape
  expect_exit 0
}

case_escape_sequences() {
  start 60
  search_prompt_with_ab
  # A sequence split across reads: ESC [ now, the rest a tenth of a second later.
  keys -H 1b 5b
  sleep 0.1
  type_text "15~"
  expect_entry ab
  # Alt+digit, an unknown key, mouse reports (old and SGR style), the brackets
  # of a paste, a title report and Alt with a sequence: none of it is typed
  # and none of it is Esc; the pasted text between the brackets is.
  keys M-1
  type_text $'\e[25~'
  type_text $'\e[M !!'
  type_text $'\e[<0;10;5M\e[<0;10;5m'
  type_text $'\e[200~xy\e[201~'
  type_text $'\e]l title\e\\'
  type_text $'\e\e[A'
  expect_entry abxy
  # A lone Esc still abandons the command at once, and leaves the program.
  keys Escape
  wait_for "$menu"
  settle
  expect_row 10 ""
  keys Escape
  expect_exit 0
}

# Signals whose default ends the program, from the keyboard (Ctrl-\) and from
# kill: each leaves the terminal as it was, then ends the program by the same
# signal (status 128 + its number).
case_fatal_signals() {
  ulimit -c 0  # SIGQUIT and SIGXCPU would leave a core file
  local signal
  for signal in keyboard-QUIT:131 QUIT:131 PIPE:141 ALRM:142 USR1:138 USR2:140 XCPU:152 RTMIN:162; do
    tmx kill-server 2>/dev/null || true
    socket="serieslab-test-$case_name-${signal%%:*}-$$"
    start 60
    keys 2
    wait_for "Введите № функции:"
    if [ "${signal%%:*}" = keyboard-QUIT ]; then
      keys 'C-\'
    else
      program=$(pgrep -P "$(flag pane_pid)" -x serieslab) || fail "program not found"
      kill -"${signal%%:*}" "$program"
    fi
    expect_exit "${signal##*:}"
  done
}
