# What the tests in a real terminal share. Each sets $socket (its own tmux
# server) and sources this file; $wait_seconds is how long wait_for waits by
# default (15 s).
command -v tmux >/dev/null || { echo "tmux is needed for these tests (see tools/test-packages)"; exit 1; }

tmx() { tmux -u -L "$socket" -f /dev/null "$@"; }

fail() {
  echo "FAILED: $*"
  echo "--- terminal ---"
  tmx capture-pane -p -S - 2>/dev/null || true
  exit 1
}

screen() { tmx capture-pane -p; }
row() { screen | sed -n "$1p"; }
colours() { tmx capture-pane -p -e; }
keys() { tmx send-keys "$@"; }
type_text() { tmx send-keys -l -- "$1"; }

# Waits up to $2 seconds (default $wait_seconds) for a text to appear anywhere
# on the terminal.
wait_for() {
  local deadline=$((SECONDS + ${2:-${wait_seconds:-15}}))
  while ((SECONDS < deadline)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "'$1' never appeared"
}

expect_row() {
  local actual
  actual=$(row "$1")
  [ "$actual" = "$2" ] || fail "row $1 is '$actual', expected '$2'"
}

# Runs a shell command on a new terminal of 80 columns and $1 rows. After it
# the pane shows its exit status and whether the terminal's line modes came
# back, then stays open.
start_session() {
  tmx new-session -d -x 80 -y "$1" \
    "$2; echo \"exit status \$?\";
     stty -a | grep -o -- '-\?icanon\|-\?echo ' | tr -d ' ' | tr '\n' ' '; echo; exec sleep 600"
}

# The search both backends' tests begin with, on a terminal of 60 rows (each
# script's own start): "sqrtz", a backspace and Enter list the entries with sqrt.
search_sqrt() {
  start 60
  keys 1
  wait_for "Введите строку поиска:"
  type_text "sqrtz"
  keys BSpace Enter
  wait_for "51  -  log(x+sqrt(1+x*x))"
  expect_row 10 "         Результат поиска по ключевому слову 'sqrt':"
  expect_row 12 "             10  -  sqrt(1+x)-1-x/2"
}

readonly title='         ║ Лр.№3. Программирование алгоритмов циклической структуры ║'
readonly menu='         ║  1-Поиск функции │ 2-Вывод таблицы функции │  Esc-Выход  ║'
