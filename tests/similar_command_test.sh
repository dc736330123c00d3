#!/usr/bin/env bash
# serieslab similar end to end: the exit statuses, the JSON's shape, the text
# and the message for a file that cannot be read.
#   similar_command_test.sh SERIESLAB_EXE FIXTURES
set -u
exe=$1
fixtures=$2
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"

status_of() { "$exe" "$@" >"$work/out" 2>"$work/err"; echo $?; }

[ "$(status_of similar "$fixtures/s1_float_printf_pow.c" "$fixtures/s1_light.c")" = 1 ] ||
  fail "a copied pair should give status 1"
grep -q "строки" "$work/out" || fail "the text should name the matching lines: $(cat "$work/out")"
grep -q "почти наверняка списано" "$work/out" || fail "the text should say how sure: $(cat "$work/out")"
grep -q "одинаковые тексты в кавычках" "$work/out" || fail "the text should say why: $(cat "$work/out")"
[ "$(status_of similar "$fixtures/s1_float_printf_pow.c" "$fixtures/s2_double_cout_recurrence.cpp")" = 0 ] ||
  fail "independent programs should give status 0"
grep -q "Похожих пар" "$work/out" || fail "the text should say no pair is copied: $(cat "$work/out")"

[ "$(status_of similar "$fixtures"/s1_{float,light}*.c "$fixtures"/s2_*.cpp --json)" = 1 ] ||
  fail "--json with copies should give status 1"
python3 - "$work/out" <<'PY' || fail "the JSON is not as documented: $(head -c 400 "$work/out")"
import json, sys
pairs = json.load(open(sys.argv[1]))["pairs"]
assert 2 <= len(pairs) <= 15, len(pairs)
assert all(set(p) == {"a", "b", "similarity", "confidence", "reasons", "regions"} for p in pairs)
rank = {"copied": 2, "likely": 1, None: 0}
flags = [rank[p["confidence"]] for p in pairs]
assert flags == sorted(flags, reverse=True), "the surest pairs first"
assert 2 in flags
assert all(p["similarity"] >= 0.3 for p in pairs if not p["confidence"]), "only pairs near the line kept"
assert all(0 <= p["similarity"] <= 1 for p in pairs)
assert all(p["regions"] and p["reasons"] for p in pairs if p["confidence"])
assert not any(p["reasons"] for p in pairs if not p["confidence"])
PY

[ "$(status_of similar "$fixtures/s1_light.c" "$work/missing.c")" = 2 ] ||
  fail "a missing file should give status 2"
grep -q "не удаётся открыть файл '.*missing.c'" "$work/err" || fail "no clear message: $(cat "$work/err")"
[ "$(status_of similar "$fixtures/s1_light.c" "$fixtures")" = 2 ] || fail "a folder should give status 2"
[ "$(status_of similar "$fixtures/s1_light.c")" = 2 ] || fail "one file should be a usage error"
[ "$(status_of similar "$fixtures/s1_light.c" "$fixtures/s1_medium.c" --threshold 1.5)" = 2 ] ||
  fail "a threshold past 1 should be a usage error"
[ "$(status_of similar "$fixtures/s1_light.c" "$fixtures/s1_heavy.c" --threshold 0.3)" = 1 ] ||
  fail "a lower threshold should take the heavy copy"
# A program that includes another's file is reported; one outside the list is named.
mkdir -p "$work/b"
printf '#include "../s1_light.c"\n' >"$work/b/main.c"
printf '#include <stdio.h>\n#include "helper.c"\nint main(void) { return 0; }\n' >"$work/c.c"
cp "$fixtures/s1_light.c" "$work/"
[ "$(status_of similar "$work/s1_light.c" "$work/b/main.c" "$work/c.c" --json)" = 1 ] ||
  fail "an include of another's file should give status 1"
python3 - "$work/out" "$work" <<'PY' || fail "includes: $(cat "$work/out")"
import json, sys
d, w = json.load(open(sys.argv[1])), sys.argv[2]
assert d["includes"] == [{"program": w + "/b/main.c", "file": "../s1_light.c", "of": w + "/s1_light.c"},
                         {"program": w + "/c.c", "file": "helper.c", "of": None}], d["includes"]
assert d["pairs"][0]["confidence"] == "copied" and "#include" in d["pairs"][0]["reasons"][0]
PY
"$exe" similar "$work/s1_light.c" "$work/b/main.c" "$work/c.c" >"$work/out"
grep -q "c.c включает файл вне группы: helper.c" "$work/out" || fail "text: $(cat "$work/out")"

# The page: self-contained, both programs of a pair side by side, their text
# escaped, the matching lines marked; never written over a program.
sed 's/^    /\t/; s/$/\r/' "$fixtures/s1_float_printf_pow.c" >"$work/s1_tabs.c"
[ "$(status_of similar "$fixtures"/e2_*.cpp "$fixtures/s1_float_printf_pow.c" "$work/s1_tabs.c" \
  --html "$work/page.html")" = 1 ] ||
  fail "--html with copies should give status 1"
grep -q "^Одна программа у [3-5]: .*e2_light.cpp" "$work/out" || fail "the text should name the cluster: $(cat "$work/out")"
python3 - "$work/page.html" "$fixtures" <<'PY' || fail "the page is not as it should be"
import sys, re
page, fixtures = open(sys.argv[1], encoding="utf-8").read(), sys.argv[2]
assert page.startswith("<!DOCTYPE html>") and page.rstrip().endswith("</html>")
assert not re.search(r"(src|href)=|https?:", page), "nothing from the network"
assert "&lt;iostream&gt;" in page and "<iostream>" not in page
assert page.count("<details") >= 2 and "почти наверняка списано" in page or "похоже" in page
assert page.count('<div class="program">') == 2 * page.count("<details")
assert 'class="m0"' in page
assert "s1_tabs.c" in page and "\\x09" not in page and "\\x0D" not in page and "\r" not in page
assert "Группы из трёх программ и больше" in page and fixtures + "/e2_light.cpp" in page
# The histogram of the pairs' scores: every pair of the programs, the
# copies at the top, and the threshold's line at 0.5 of its width.
programs = int(re.search(r"Программ: (\d+)", page).group(1))
bars = [(float(lo), int(n)) for lo, n in re.findall(r"<title>([0-9.]+)–[0-9.]+: (\d+)</title>", page)]
assert programs >= 6 and sum(n for _, n in bars) == programs * (programs - 1) // 2, bars
assert max(lo for lo, _ in bars) == 0.95, bars
line = re.search(r'<line class="threshold" x1="(\d+)"', page)
assert line and line.group(1) == "210" and "порог 0.50" in page
PY
cp "$fixtures/s1_light.c" "$work/keep.c"
[ "$(status_of similar "$work/keep.c" "$fixtures/s1_medium.c" --html "$work/keep.c")" = 2 ] ||
  fail "--html over a program should be refused"
cmp -s "$work/keep.c" "$fixtures/s1_light.c" || fail "--html wrote over a program"

# The teacher's template counts for nothing: a copy of it is no copy.
[ "$(status_of similar "$fixtures/s1_float_printf_pow.c" "$fixtures/s1_light.c" \
  --template "$fixtures/s1_float_printf_pow.c" --template "$fixtures/s2_light.cpp")" = 0 ] ||
  fail "code of the templates should count for nothing: $(cat "$work/out")"
[ "$(status_of similar "$fixtures/s1_light.c" "$fixtures/s1_medium.c" --template "$work/none.c")" = 2 ] ||
  fail "a missing template should give status 2"
grep -q "^serieslab: --template: не удаётся открыть файл" "$work/err" || fail "no clear message: $(cat "$work/err")"
[ "$(status_of check 3 "$fixtures/s1_light.c" --template "$fixtures/s1_light.c")" = 2 ] ||
  fail "--template without --group should be a usage error"
finish "similar: every case passed"
