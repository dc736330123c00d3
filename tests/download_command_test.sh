#!/usr/bin/env bash
# `serieslab check --group` on an assignment as the course site downloads it:
# a zip made here (programs, an output file, an online text, none, two
# programs, names in Cyrillic and in code page 866), its variants, the site's
# worksheet in English and in Russian filled (every cell but Grade and
# Feedback comments the same) and the gradebook; the same as a folder;
# hostile zips refused with nothing written outside the private folder.
#   download_command_test.sh SERIESLAB_EXE FIXTURES
set -u
exe=$(realpath "$1")
fixtures=$(realpath "$2")
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"
cd "$work" || exit 1
# The private folder goes in tmp, which must be gone after each run; the
# sandboxed programs' user must be able to reach what the runner makes there.
mkdir tmp
chmod 755 "$work" tmp
export TMPDIR=$work/tmp

python3 - "$fixtures" <<'PY' || exit 1
import html, struct, sys, zipfile
fx = sys.argv[1]
def read(path): return open(fx + '/' + path, 'rb').read()
class Raw(zipfile.ZipInfo):
    """An entry whose name is bytes as they are, without the UTF-8 mark."""
    __slots__ = ('raw',)
    def _encodeFilenameFlags(self): return self.raw, self.flag_bits
def cp866(name):
    info = Raw('x'); info.raw = name.encode('cp866'); return info
online = ''.join('<p>%s</p>' % html.escape(line)
                 for line in read('check/double_cout.txt').decode().splitlines())
entries = [
    ('Иванова Анна_12345_assignsubmission_file_/lab3.c', read('programs/right_3.c')),
    ('Иванова Анна_12345_assignsubmission_file_/report.docx', b'PK not a lab'),
    ('Петров Пётр_23456_assignsubmission_file_/output.txt', read('check/mistake_step.txt')),
    ('Сидоров Иван_34567_assignsubmission_onlinetext_/onlinetext.html', online.encode()),
    ('Lee Ann_45678_assignsubmission_file_/photo.jpg', b'\xff\xd8'),
    (cp866('Ким Ли_56789_assignsubmission_file_/вывод.txt'),
     read('check/float_printf_cp866_crlf.txt')),
    ('Смирнов Олег_67890_assignsubmission_file_/main.c', read('programs/mistake_3.c')),
    ('Смирнов Олег_67890_assignsubmission_file_/util.c', b'int twice(int x) { return 2 * x; }\n'),
    ('Волков Денис_78901_assignsubmission_file_/out.txt', read('check/double_cout.txt')),
    ('Новиков Лев_89012_assignsubmission_file_/out.txt', read('check/double_cout.txt')),
]
with zipfile.ZipFile('download.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in entries: z.writestr(name, data)
def hostile(name, entries):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries: z.writestr(entry, data)
hostile('parent.zip', [('A_1_assignsubmission_file_/out.txt', b'1'), ('../../evil.txt', b'x')])
hostile('absolute.zip', [('/tmp/evil.txt', b'x')])
hostile('bomb.zip', [('A_1_assignsubmission_file_/out.txt', b'0' * (200 << 20))])
# A bomb whose headers lie: they say 100 bytes, the data inflates to 40 MiB.
hostile('lying.zip', [('A_1_assignsubmission_file_/out.txt', b'0' * (40 << 20))])
lying = bytearray(open('lying.zip', 'rb').read())
struct.pack_into('<I', lying, 22, 100)
struct.pack_into('<I', lying, lying.rfind(b'PK\x01\x02') + 24, 100)
open('lying.zip', 'wb').write(lying)
hostile('many.zip', [('s%d/a.txt' % i, b'') for i in range(100000)])
link = zipfile.ZipInfo('A_1_assignsubmission_file_/out.txt')
link.create_system = 3
link.external_attr = 0o120777 << 16
with zipfile.ZipFile('link.zip', 'w') as z: z.writestr(link, '/etc/passwd')
hostile('control.zip', [('A\x1b]0;owned\x07_1_assignsubmission_file_/out.txt', b'1')])
PY

cat >variants.csv <<'CSV'
ФИО;Номер участника;Вариант
Иванова Анна;12345;3
Петров Пётр;;3
Сидоров Иван;34567;3
Lee Ann;45678;3
Ким Ли;56789;3
Смирнов Олег;67890;3
Волков Денис;78901;сто
CSV
# The site's worksheet as it downloads it; the grade of Петров cannot be changed.
printf '%s\n' \
  'Identifier,"Full name","Email address",Status,Grade,"Maximum Grade","Grade can be changed","Last modified (submission)","Last modified (grade)","Feedback comments"' \
  '"Participant 12345","Иванова Анна",anna@example.org,"Submitted for grading",,10.00,Yes,"Monday, 4 January 2027, 10:00 AM",-,' \
  '"Participant 23456","Петров Пётр",petr@example.org,"Submitted for grading",4.00,10.00,No,"Monday, 4 January 2027, 11:00 AM",-,"Late,' \
  'see me"' \
  '"Participant 34567","Сидоров Иван",ivan@example.org,"Submitted for grading",,10.00,Yes,-,-,' \
  '"Participant 45678","Lee Ann",lee@example.org,"Submitted for grading",,10.00,Yes,-,-,' \
  '"Participant 56789","Ким Ли",kim@example.org,"Submitted for grading",,10.00,Yes,-,-,' \
  '"Participant 67890","Смирнов Олег",oleg@example.org,"Submitted for grading",,10.00,Yes,-,-,' \
  '"Participant 78901","Волков Денис",denis@example.org,"Submitted for grading",,10.00,Yes,-,-,' \
  '"Participant 99999","Нет Ответа",none@example.org,"No submission",,10.00,Yes,-,-,' \
  >sheet.csv

timeout 120 "$exe" check --group download.zip --roster variants.csv --worksheet sheet.csv \
  --worksheet-out filled.csv --grade pass=10,fail=2 --grades grades.csv --csv results.csv \
  >out 2>err
status=$?
[ $status -eq 1 ] || fail "download: status $status, expected 1: $(cat err)"
# A student's line of the report with the lines indented below it, on one
# line, blanks collapsed.
block() {  # block STUDENT FILE
  awk -v who="$1 " 'index($0, who) == 1 {on = 1; print; next} /^    / && on {print; next} {on = 0}' "$2" |
    tr -s ' \n' '  '
}
expect_line() {  # expect_line STUDENT PATTERN
  block "$1" out | grep -q -- "^$1 $2" || fail "download: $1 is not «$2»: $(block "$1" out)"
}
expect_line 'Иванова Анна' '3 сдано, 11 из 11'
expect_line 'Петров Пётр' '3 не сдано, 2 из 11 .*неверный шаг по x (step)'
expect_line 'Сидоров Иван' '3 сдано, 11 из 11'
expect_line 'Lee Ann' '3 не проверено в ответе нет ни программы .*; в нём только photo.jpg'
expect_line 'Ким Ли' '3 сдано, 11 из 11'
expect_line 'Смирнов Олег' '3 не сдано, 0 из 11.*se-skips-last-term'
expect_line 'Волков Денис' '— не проверено вариант «сто» в списке вариантов — не номер от 0 до 55'
# Not in the list: the variant found from the output, as a roster's line without one.
expect_line 'Новиков Лев' '— сдано, 11 из 11 .*вариант не указан: похоже на вариант 3 каталога'
grep -q '^Сдали: 4 из 8. Не проверены: 2.$' out ||
  fail "download: the summary (no roster lines to blame): $(grep '^Сдали' out)"
grep -q 'Смирнов Олег: Программ несколько (main.c, util.c): проверена main.c' out ||
  fail "download: the choice of main.c is not said: $(cat out)"
grep -q 'заполнено строк 6 из 8' out || fail "download: the worksheet's summary: $(cat out)"
grep -q 'Нет в ведомости: Новиков Лев' out || fail "download: Новиков is not said to be missing"
grep -q 'Не тронуты, вариант не известен: Волков Денис' out ||
  fail "download: Волков's row is not said to be left as it was"
[ -z "$(ls -A tmp)" ] || fail "download: the private folder is left: $(ls -A tmp)"

# The worksheet: every cell the same but Grade and Feedback comments; the
# grades by the rule, Петров's kept, feedback where a student was checked.
python3 - <<'PY' || fail "worksheet: $(cat filled.csv)"
import csv, sys
before = list(csv.reader(open('sheet.csv', newline='', encoding='utf-8')))
after = list(csv.reader(open('filled.csv', newline='', encoding='utf-8')))
assert len(before) == len(after), (len(before), len(after))
grade, feedback = before[0].index('Grade'), before[0].index('Feedback comments')
for b, a in zip(before, after):
    for i, (x, y) in enumerate(zip(b, a)):
        assert i in (grade, feedback) or x == y, (b, a)
rows = {r[1]: r for r in after[1:]}
want = {'Иванова Анна': '10', 'Петров Пётр': '4.00', 'Сидоров Иван': '10', 'Lee Ann': '',
        'Ким Ли': '10', 'Смирнов Олег': '2', 'Волков Денис': '', 'Нет Ответа': ''}
for name, g in want.items():
    assert rows[name][grade] == g, (name, rows[name][grade], g)
assert rows['Иванова Анна'][feedback] == 'Сдано: все строки совпадают.', rows['Иванова Анна']
assert rows['Петров Пётр'][feedback].startswith('Не сдано: совпало строк 2 из 11.'), rows['Петров Пётр']
assert rows['Lee Ann'][feedback].startswith('Не проверено: в ответе нет'), rows['Lee Ann']
assert 'проверена main.c' in rows['Смирнов Олег'][feedback]
# Lines of students without a mark (no answer; no variant, the teacher's to
# mend) are byte for byte as they were.
assert open('sheet.csv', 'rb').read().splitlines()[-2:] == open('filled.csv', 'rb').read().splitlines()[-2:]
PY
grep -q '^Новиков Лев,89012,10,Сдано: все строки совпадают. Вариант не указан: похоже на вариант 3' grades.csv ||
  fail "gradebook, the variant found: $(cat grades.csv)"
grep -q '^Волков Денис,78901,,Не проверено: вариант «сто» в списке вариантов' grades.csv ||
  fail "gradebook: $(cat grades.csv)"
[ "$(wc -l <grades.csv)" -eq 9 ] || fail "gradebook: $(wc -l <grades.csv) lines, expected 9"

# A Russian site's worksheet, saved by a spreadsheet in Windows-1251 with
# semicolons: filled in its own bytes.
printf '%s\r\n' \
  'Идентификатор;Полное имя;Адрес электронной почты;Состояние;Оценка;Максимальная оценка;Оценка может быть изменена;Последнее изменение (ответ);Последнее изменение (оценка);Отзыв в виде комментария' \
  'Участник 12345;Иванова Анна;anna@example.org;Ответы для оценки;;5,00;Да;-;-;' \
  'Участник 23456;Петров Пётр;petr@example.org;Ответы для оценки;;5,00;Да;-;-;' |
  iconv -f UTF-8 -t CP1251 >sheet_ru.csv
"$exe" check --group download.zip --roster variants.csv --worksheet sheet_ru.csv \
  --worksheet-out filled_ru.csv --grade pass=10,row=0.5 >out 2>err
[ $? -eq 1 ] || fail "Russian worksheet: status $?: $(cat err)"
iconv -f CP1251 -t UTF-8 filled_ru.csv >filled_ru.utf8 || fail "Russian worksheet: not Windows-1251"
grep -q $'^Участник 12345;Иванова Анна;anna@example.org;Ответы для оценки;5;5,00;Да;-;-;Сдано: все строки совпадают.\r$' filled_ru.utf8 ||
  fail "Russian worksheet, Иванова: $(sed -n 2p filled_ru.utf8)"
grep -q $'^Участник 23456;Петров Пётр;petr@example.org;Ответы для оценки;1;5,00;Да;-;-;"Не сдано: совпало строк 2 из 11.' filled_ru.utf8 ||
  fail "Russian worksheet, Петров: $(sed -n 3p filled_ru.utf8)"

# The download unpacked into a folder is the same download.
mkdir unpacked
# (Names without the UTF-8 mark written as code page 866 says, as an
# archiver of a Russian Windows unpacks them.)
(cd unpacked && python3 -c '
import zipfile
z = zipfile.ZipFile("../download.zip")
for info in z.infolist():
    if not info.flag_bits & 0x800: info.filename = info.filename.encode("cp437").decode("cp866")
    z.extract(info)')
# (The programs' times aside, which differ from run to run.)
"$exe" check --group download.zip --roster variants.csv 2>&1 | sed 's/, [0-9.]* с$//' >zip_out
"$exe" check --group unpacked --roster variants.csv 2>&1 | sed 's/, [0-9.]* с$//' >folder_out
diff -u zip_out folder_out || fail "folder: the report differs from the zip's"

# Without a list of variants every variant is found from the output.
"$exe" check --group download.zip >out 2>&1
[ $? -eq 1 ] || fail "no variants: status $?"
expect_line 'Иванова Анна' '— сдано, 11 из 11.*вариант не указан: похоже на вариант 3 каталога'

# With a course file the list numbers the variants the course's way.
python3 - "$fixtures/course" <<'PY' || exit 1
import sys, zipfile
course = sys.argv[1]
with zipfile.ZipFile('course.zip', 'w') as z:
    for folder, source in [('Анна_101', 'atan_float.c'), ('Вера_103', 'log_skips_last.c'),
                           ('Глеб_104', 'atan_float.c')]:
        z.writestr(folder + '_assignsubmission_file_/lab.c', open(course + '/' + source, 'rb').read())
PY
printf 'ФИО;Номер;Вариант\nАнна;101;5\nВера;103;7\nГлеб;104;99\n' >course_variants.csv
"$exe" check --group course.zip --roster course_variants.csv --course "$fixtures/course/course.csv" \
  >out 2>&1
[ $? -eq 1 ] || fail "course: status $?"
expect_line 'Анна' '5 сдано, 11 из 11.* параметры курса: a=0.1 b=0.8'
expect_line 'Вера' '7 не сдано.*se-skips-last-term'
expect_line 'Глеб' '99 не проверено в файле курса нет варианта 99'

# Hostile archives: refused before anything is checked, nothing written.
for zip in parent absolute bomb lying many link control; do
  timeout 60 "$exe" check --group $zip.zip --roster variants.csv --grades g_$zip.csv >out 2>err
  status=$?
  [ $status -eq 2 ] || fail "$zip: status $status, expected 2"
  [ ! -e g_$zip.csv ] || fail "$zip: the gradebook was written"
  grep -q '^serieslab check: выгрузка .*: ' err || fail "$zip: stderr $(cat err)"
  grep -q $'\e' err && fail "$zip: an escape reached the terminal"
done
grep -q 'управляющие символы' err || fail "control: $(cat err)"
"$exe" check --group lying.zip 2>&1 | grep -q 'zip-бомб' || fail "lying: not taken for a bomb"
[ ! -e "$work/../evil.txt" ] && [ ! -e /tmp/evil.txt ] || fail "an entry was written outside"
[ -z "$(ls -A tmp)" ] || fail "hostile: the private folder is left: $(ls -A tmp)"

# Usage: the worksheet in and out together, the download's options only with
# a download, a rule that reads, no output over an input.
for args in "--worksheet sheet.csv" "--worksheet-out x.csv" "--grade pass=ten" \
            "--roster absent.csv" "--worksheet variants.csv --worksheet-out x.csv"; do
  # shellcheck disable=SC2086
  "$exe" check --group download.zip $args >out 2>err
  [ $? -eq 2 ] || fail "$args: status $?, expected 2"
done
"$exe" check --group "$fixtures/group/roster.csv" --roster variants.csv >out 2>err
[ $? -eq 2 ] && grep -q 'только для выгрузки' err || fail "--roster with a roster: $(cat err)"
cp sheet.csv kept.csv
"$exe" check --group download.zip --roster variants.csv --worksheet kept.csv \
  --worksheet-out kept.csv >out 2>err
[ $? -eq 2 ] && cmp -s kept.csv sheet.csv || fail "--worksheet-out over the worksheet: $(cat err)"

# Interrupted while a student's program runs: the private folder goes too.
mkdir -p hanging/"Долгий Дмитрий_77777_assignsubmission_file_"
cp "$fixtures/programs/never_ending_26.c" hanging/"Долгий Дмитрий_77777_assignsubmission_file_"/lab.c
chmod -R a+rX hanging
printf 'ФИО;вариант\nДолгий Дмитрий;26\n' >hanging_variants.csv
"$exe" check --group hanging --roster hanging_variants.csv --time-limit 30 >out 2>err &
interrupted=$!
for _ in $(seq 50); do
  [ -n "$(ls -A tmp)" ] && break
  sleep 0.1
done
[ -n "$(ls -A tmp)" ] || fail "interrupted: no private folder was made"
sleep 1
kill -INT "$interrupted"
wait "$interrupted"
[ -z "$(ls -A tmp)" ] || fail "interrupted: the private folder is left: $(ls -A tmp)"

finish "download command: ok"
