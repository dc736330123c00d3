# What the shell tests share; each sources this file after `set -u`.
# It gives them a scratch folder $work, removed on exit, and fail, which
# reports a failure and counts it; `finish` ends the test with its outcome.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish MESSAGE: exits 1 after any failure, else prints MESSAGE and exits 0.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
  exit 0
}
