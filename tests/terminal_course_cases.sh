# Cases for terminal_test.sh on the screen program started with a course
# file: "2" asks for the course's variant and shows its table at the course's
# parameters, a page at a time where it is longer than the screen; a variant
# the course lacks is said on the screen; a broken file is refused before the
# screen opens. Read by terminal_test.sh, whose helpers they use.

# A course that numbers its variants its own way: 7 is entry 3 on another
# interval, 8 entry 26 in 100 rows, 9 entry 3 where its series diverges.
write_course() {
  printf '%s\n' "Вариант;Каталог;a;b;строк;N;E" ";;0.1;;;20;0.0001" "7;3;;0.9;;;" \
    "8;26;0;2*pi;100;40;" "9;3;;3;;;" >"$work/course.csv"
}

# Starts the program with --course FILE on a terminal of 80 x 60.
start_course() {
  start_session 60 "env LC_ALL=C.UTF-8 TERM=tmux-256color '$exe' --course '$1'"
}

# Shows the course's variant $1 with "2".
ask_variant() {
  keys 2
  wait_for "Введите № варианта курса:"
  type_text "$1"
  keys Enter
}

# Rows $1 to $2 of the screen from the table's column on equal lines $3 to $4
# of the table the command line prints for the same variant ($work/table).
expect_table_rows() {
  diff <(screen | sed -n "$1,$2p" | cut -c14-) <(sed -n "$3,$4p" "$work/table") >/dev/null ||
    fail "rows $1-$2 are not lines $3-$4 of: serieslab table --course"
}

case_course_table() {
  write_course
  "$exe" table 7 --course "$work/course.csv" >"$work/table"
  start_course "$work/course.csv"
  wait_for "Лр.№3"
  ask_variant 7
  wait_for "Таблица значений функции 1/(1+x*x):"
  expect_row 11 "             параметры курса; в каталоге a=-0.7 E=0.010000000 N=35"
  expect_row 12 "             a=0.1 b=0.9 E=0.000100000 N=20 N0=0"
  expect_table_rows 10 24 1 15
  expect_row 25 ""

  # 100 rows: 46 a page, the heading on each; Enter goes on.
  "$exe" table 8 --course "$work/course.csv" >"$work/table"
  ask_variant 8
  wait_for "Строки 1-46 из 100: Enter - следующие, Esc - конец таблицы"
  expect_table_rows 10 59 1 50
  keys Enter
  wait_for "Строки 47-92 из 100:"
  expect_table_rows 10 13 1 4
  expect_table_rows 14 59 51 96
  keys Enter
  wait_for "Строки 93-100 из 100."
  expect_table_rows 14 21 97 104
  expect_row 22 ""
  # Esc ends the paging, not the program; "2" starts its command at once.
  ask_variant 8
  wait_for "Строки 1-46 из 100:"
  keys Escape
  wait_for "Строки 1-46 из 100."
  settle
  expect_row 60 "             Строки 1-46 из 100."
  screen | grep -q "exit status" && fail "Esc in the paging ended the program"
  ask_variant 8
  wait_for "Строки 1-46 из 100:"
  keys 2
  wait_for "Введите № варианта курса:"
  keys Escape
  settle
  expect_row 10 ""
  keys Escape
  expect_exit 0
}

case_course_absence() {
  write_course
  start_course "$work/course.csv"
  wait_for "Лр.№3"
  for variant in 3 abc; do
    ask_variant $variant
    wait_for "Варианта с номером = '$variant' в курсе нет"
    expect_row 10 "           Варианта с номером = '$variant' в курсе нет"
    expect_row 11 "           Варианты курса: 7-9"
    colours | sed -n 10p | grep -qF $'\e[91m' || fail "message not light red"
  done
  # A variant whose series diverges on the course's interval says why.
  ask_variant 9
  wait_for "Таблицы варианта 9 нет: при x ="
  screen | sed -n 10,12p | grep -qF "ряд не сходится" || fail "no reason for variant 9"
  # The search stays the catalogue's and says so.
  keys 1
  wait_for "Введите строку поиска:"
  type_text "sin(x)"
  keys Enter
  wait_for "26  -  sin(x)"
  expect_row 11 "         (номера функций каталога, а не вариантов курса)"
  keys Escape
  expect_exit 0
}

case_course_refused() {
  # A broken line names its line and field; a missing file says so. Both
  # before the screen opens, status 2.
  printf '%s\n' "вариант;каталог;N" "1;3;20" "2;26;many" >"$work/broken.csv"
  for file in broken.csv missing.csv; do
    tmx kill-server 2>/dev/null || true
    socket="serieslab-test-$case_name-${file%.csv}-$$"
    start_course "$work/$file"
    wait_for "exit status 2"
    case $file in
      broken.csv) wait_for "строка 3, поле «N»" ;;
      missing.csv) wait_for "файл курса" ;;
    esac
    wait_for "icanon echo"
    screen | grep -qF "Лр.№3" && fail "the screen opened for $file"
  done
  # Extra words after the file are refused, too.
  local status=0
  "$exe" --course "$work/broken.csv" 7 </dev/null >/dev/null 2>"$work/err" || status=$?
  if [ "$status" != 2 ] || ! grep -qF "лишний аргумент '7'" "$work/err"; then
    fail "extra word: status $status, $(cat "$work/err")"
  fi
}
