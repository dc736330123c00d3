#!/usr/bin/env bash
# The zip for Windows, made around a stand-in program: it holds the program
# unchanged and the text for students as UTF-8 with a byte order mark and CR LF
# line ends (what Notepad shows right), and nothing else; without a Windows
# build it says so and makes nothing.
#   windows_zip_test.sh ZIP_SCRIPT TEXT VERSION
set -u
script=$1
text=$2
version=$3
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

make_zip() {
  cmake -DEXE="$1" -DTEXT="$text" -DVERSION="$version" -DOUTPUT_DIR="$work/out" -P "$script"
}

mkdir "$work/out"
make_zip "$work/absent.exe" >"$work/log" 2>&1 || fail "without a Windows build: status $?: $(cat "$work/log")"
grep -q "No Windows zip: .*absent.exe is missing" "$work/log" || fail "no message without a Windows build: $(cat "$work/log")"
[ -z "$(ls "$work/out")" ] || fail "without a Windows build it made $(ls "$work/out")"

printf 'MZ\x90\x00\r\nstand-in' >"$work/serieslab.exe"
make_zip "$work/serieslab.exe" >"$work/log" 2>&1 || fail "status $?: $(cat "$work/log")"
zip=$work/out/serieslab-$version-windows.zip
[ -f "$zip" ] || { fail "no $zip: $(ls "$work/out")"; exit 1; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "cannot unpack the zip"
files=$(cd "$work/unpacked" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./serieslab-$version/README.txt ./serieslab-$version/serieslab.exe " ] ||
  fail "the zip holds $files"
cmp -s "$work/serieslab.exe" "$work/unpacked/serieslab-$version/serieslab.exe" ||
  fail "the program in the zip differs from the Windows build's"

readme=$work/unpacked/serieslab-$version/README.txt
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = "efbbbf" ] || fail "README.txt lacks the byte order mark"
lf=$(tr -cd '\n' <"$readme" | wc -c)
crlf=$(grep -c $'\r$' "$readme")
[ "$lf" -gt 0 ] && [ "$lf" -eq "$crlf" ] || fail "README.txt: $crlf of $lf lines end in CR LF"
tail -c +4 "$readme" | tr -d '\r' | cmp -s - "$text" || fail "README.txt is not the source text"
grep -q 'serieslab.exe check 3' "$readme" || fail "README.txt does not show how to check a program"

finish "windows zip: the program and the text for students"
