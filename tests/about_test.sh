#!/usr/bin/env bash
# What the program says about itself. --help is plain text made from the
# manual page's source, and every paragraph of it reads the same in the
# rendered manual page; --version names the project's version and, built from
# a git checkout, its commit.
#   about_test.sh SERIESLAB_EXE MANUAL_PAGE VERSION SOURCE_DIR
set -u
exe=$1
manual=$2
version=$3
source_dir=$4
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

"$exe" --help >"$work/help" || fail "--help ends with status $?"
[ "$(head -1 "$work/help")" = "serieslab - таблицы значений рядов для лабораторной работы по циклам" ] ||
  fail "--help starts with '$(head -1 "$work/help")'"
grep -q '^  serieslab table K|all \[--terms\] \[--csv\] \[ПАРАМЕТРЫ\]$' "$work/help" || fail "--help lacks the table synopsis"
if grep -n -E $'\t|\\*|(^|[^A-Za-z0-9])_|_($|[^A-Za-z0-9])|\\+\\+$' "$work/help"; then
  fail "--help keeps the manual page's markup (above)"
fi
# Widths in characters, not bytes: the text is Russian.
if LC_ALL=C.UTF-8 grep -n -E '^.{80}' "$work/help"; then
  fail "--help has lines over 79 columns (above)"
fi
# No line of a command's paragraph left short: the next line's first word
# would not have fitted on it. A line of one word (an example file's line)
# and a command's line hanging on (an option or a bracket first) are no
# paragraph's.
if ! LC_ALL=C awk '
    function width(text) { gsub(/[\200-\277]/, "", text); return length(text) }
    { indent = match($0, /[^ ]/) - 1 }
    previous != "" && indent == 6 && prevIndent == 6 && substr(previous, 7) ~ / / &&
    substr(previous, 7) !~ /^[[-]/ {
      if (width(previous) + 1 + width($1) <= 79) { print NR - 1 ": " previous; short = 1 }
    }
    { previous = $0; prevIndent = indent }
    END { exit short }' "$work/help"; then
  fail "--help has lines that the next word would have fitted on (above)"
fi
# Every heading in Russian, in the order the program's users read them.
headings=$(grep -v '^ ' "$work/help" | grep ':$' | tr '\n' ' ')
[ "$headings" = "Использование: Параметры курса: Команды: Параметры: " ] || fail "--help has the headings '$headings'"

# The manual page as plain text, each paragraph on one line, blanks collapsed.
MANWIDTH=2000 LC_ALL=C.UTF-8 man --no-hyphenation --no-justification -l "$manual" >"$work/manual" 2>"$work/manual.err" ||
  fail "man cannot show $manual: $(cat "$work/manual.err")"
[ ! -s "$work/manual.err" ] || fail "man warns: $(cat "$work/manual.err")"
manual_text=$(tr -s ' \n' '  ' <"$work/manual")
# Each paragraph of --help (its lines up to a blank one, without the headings).
paragraphs=$(grep -v '^[^ ].*:$' "$work/help" | awk 'BEGIN {RS = ""} {gsub(/[ \n]+/, " "); sub(/^ /, ""); print}')
[ "$(wc -l <<<"$paragraphs")" -ge 8 ] || fail "--help has fewer paragraphs than its commands and options"
while read -r paragraph; do
  [[ $manual_text == *" $paragraph "* ]] || fail "the manual page lacks the --help text '$paragraph'"
done <<<"$paragraphs"

line=$("$exe" --version) || fail "--version ends with status $?"
top=$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)
if [ -n "$top" ] && [ "$(realpath "$top")" = "$(realpath "$source_dir")" ]; then
  # The commit the program was built at: HEAD, or one before it when a commit
  # came between the build and this test.
  [[ $line =~ ^serieslab\ $version\ \(коммит\ ([0-9a-f]{12})(, с изменениями)?\)$ ]] ||
    fail "--version says '$line', not version $version and a commit"
  built=${BASH_REMATCH[1]}
  git -C "$source_dir" merge-base --is-ancestor "$built" HEAD 2>/dev/null ||
    fail "--version names commit $built, which is not in this checkout's history"
else
  [ "$line" = "serieslab $version" ] || fail "--version says '$line', not 'serieslab $version'"
fi

finish "about: --help, the manual page and --version agree"
