#!/usr/bin/env bash
# The zip for Windows, made around a stand-in program and page: it holds the
# program and the page unchanged and the text for students as UTF-8 with a byte
# order mark and CR LF line ends (what Notepad shows right), and nothing else;
# without a Windows or a web build it says so and makes nothing.
#   windows_zip_test.sh ZIP_SCRIPT TEXT VERSION
set -u
script=$1
text=$2
version=$3
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

make_zip() {
  cmake -DEXE="$1" -DPAGE="$2" -DTEXT="$text" -DVERSION="$version" -DOUTPUT_DIR="$work/out" \
    -P "$script"
}

mkdir "$work/out"
printf 'MZ\x90\x00\r\nstand-in' >"$work/serieslab.exe"
printf '<!doctype html>\n<title>stand-in</title>\n' >"$work/serieslab.html"
for absent in "$work/absent.exe $work/serieslab.html" "$work/serieslab.exe $work/absent.html"; do
  read -r exe page <<<"$absent"
  make_zip "$exe" "$page" >"$work/log" 2>&1 || fail "without $exe $page: status $?: $(cat "$work/log")"
  grep -q "No Windows zip: .*absent\.[a-z]* is missing" "$work/log" ||
    fail "no message without $exe $page: $(cat "$work/log")"
  [ -z "$(ls "$work/out")" ] || fail "without $exe $page it made $(ls "$work/out")"
done

make_zip "$work/serieslab.exe" "$work/serieslab.html" >"$work/log" 2>&1 || fail "status $?: $(cat "$work/log")"
zip=$work/out/serieslab-$version-windows.zip
[ -f "$zip" ] || { fail "no $zip: $(ls "$work/out")"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack the zip"
files=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./serieslab-$version/README.txt ./serieslab-$version/serieslab.exe ./serieslab-$version/serieslab.html " ] ||
  fail "the zip holds $files"
for file in serieslab.exe serieslab.html; do
  cmp -s "$work/$file" "$work/unpacked/serieslab-$version/$file" ||
    fail "$file in the zip differs from the build's"
done

readme=$work/unpacked/serieslab-$version/README.txt
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "README.txt lacks the byte order mark"
lf=$(tr -cd '\n' <"$readme" | wc -c)
crlf=$(grep -c $'\r$' "$readme")
[ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] || fail "README.txt: $crlf of $lf lines end in CR LF"
tail -c +4 "$readme" | tr -d '\r' | cmp -s - "$text" || fail "README.txt is not the source text"
grep -q 'serieslab.exe check 3' "$readme" || fail "README.txt does not show how to check a program"
grep -q 'serieslab.html, которая лежит в этой же папке' "$readme" || fail "README.txt does not say where the page is"

finish "windows zip: the program and the text for students"
