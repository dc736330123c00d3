#!/usr/bin/env bash
# The page's WebAssembly module gives the same answers as the program built for
# this machine: all 56 tables digit by digit with their SE term counts, the
# search, the terms of a row, the curves, and the check's JSON report for
# every check fixture.
# Usage: module_test.sh SERIESLAB SITE FIXTURES (SERIESLAB_WEB_SITE overrides SITE)
set -u
exe=$1
site=${SERIESLAB_WEB_SITE:-$2}
fixtures=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if [ ! -f "$site/serieslab.wasm" ]; then
  echo "FAIL: no page in $site: build it with 'make web'"
  exit 1
fi

module() {
  timeout 120 node "$here/module_cli.js" "$site" "$@"
}

# All tables, with the number of terms in SE.
"$exe" table all --terms >"$work/native" || fail "serieslab table all --terms"
module tables >"$work/module" || fail "module tables"
rows=$(grep -c '^X=' "$work/module")
[ "$rows" -eq 616 ] || fail "module printed $rows data rows, expected 616"
diff -u "$work/native" "$work/module" >"$work/diff" || fail "tables differ: $(head -40 "$work/diff")"

# The search: the same entries for a word, for every entry, and for none.
for word in sqrt 'pow(e,x)' x SIN; do
  "$exe" search "$word" >"$work/native" 2>/dev/null
  module search "$word" >"$work/module" || fail "module search $word"
  diff -u "$work/native" "$work/module" >"$work/diff" || fail "search '$word' differs: $(cat "$work/diff")"
done

# The terms of a row, in float and in double (entry 38: factorials, entry 0:
# thousands of terms), and the curves as SVG.
for args in "3 0" "3 10 double" "38 5" "0 0 double"; do
  set -- $args
  "$exe" terms "$1" --row "$2" --all ${3:+--double} >"$work/native" || fail "serieslab terms $args"
  module terms "$@" >"$work/module" || fail "module terms $args"
  diff -u "$work/native" "$work/module" >"$work/diff" || fail "terms $args differ: $(head -20 "$work/diff")"
done
for args in "3" "9 error"; do
  set -- $args
  "$exe" plot "$1" ${2:+--error} --svg - >"$work/native" || fail "serieslab plot $args"
  module plot "$@" >"$work/module" || fail "module plot $args"
  cmp -s "$work/native" "$work/module" || fail "plot $args differs"
done

# The check: the whole JSON report, code pages included. A fixture named
# ..._K.txt is output for entry K, the others are for entry 3.
mkdir "$work/native-checks" "$work/module-checks"
jobs=()
for file in "$fixtures"/*; do
  [ -f "$file" ] || continue  # programs/: student programs beside their output
  name=$(basename "$file")
  entry=3
  [[ $name =~ _([0-9]+)\.[a-z]+$ ]] && entry=${BASH_REMATCH[1]}
  "$exe" check "$entry" "$file" --json >"$work/native-checks/$name" 2>/dev/null
  jobs+=("$entry" "$file")
done
[ ${#jobs[@]} -gt 0 ] || fail "no check fixtures in $fixtures"
module check "$work/module-checks" "${jobs[@]}" || fail "module check"
checked=0
for native in "$work/native-checks"/*; do
  name=$(basename "$native")
  diff -u "$native" "$work/module-checks/$name" >"$work/diff" ||
    fail "check of $name differs: $(head -20 "$work/diff")"
  checked=$((checked + 1))
done

[ "$failures" -eq 0 ] && echo "module answers as the program does: 616 rows, search, $checked checks"
exit $((failures > 0))
