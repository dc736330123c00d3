#!/usr/bin/env bash
# The folders' dependencies as the README's developer section lists them,
# against what their sources include: every folder a file of F includes (by
# the name of a header that lives in that folder) is on F's line, every folder
# on F's line is included by some file of F, every arrow points to a folder
# further down the list, and every folder with a CMakeLists.txt and a header
# is listed.
#   dependencies_test.sh SOURCE_DIR
set -u
root=$1
# shellcheck source=tests/shell_test.sh
source "$(dirname "$0")/shell_test.sh"
cd "$root" || exit 1

# The list: the indented lines "A, B → C D E" of the README, top floor first;
# "—" for a folder that includes no other.
declare -A listed=() position=()
order=0
while IFS= read -r line; do
  left=${line%%→*}
  right=${line#*→}
  [ "$right" = " —" ] && right=""
  for folder in ${left//,/ }; do
    listed[$folder]=$(echo "$right" | tr ' ' '\n' | sed '/^$/d' | sort | tr '\n' ' ')
    position[$folder]=$order
  done
  order=$((order + 1))
done < <(grep -E '^    [a-z]+(, [a-z]+)* +→' README.md | sed 's/^ *//; s/  */ /g')
[ ${#listed[@]} -gt 0 ] || fail "no dependency list in README.md"

# Which folder each header lives in; the stand-in headers of students'
# programs are no library's.
declare -A owner=()
while IFS= read -r header; do
  owner[${header##*/}]=${header%%/*}
done < <(find . -path ./build\* -prune -o -path ./tests -prune -o -path ./bench -prune \
  -o -path '*/student_headers' -prune -o -name '*.h' -print | sed 's|^\./||')

for header in "${!owner[@]}"; do
  folder=${owner[$header]}
  [ -f "$folder/CMakeLists.txt" ] || continue
  [ -n "${listed[$folder]+x}" ] || fail "$folder/ has a header but no line in README.md"
done

for folder in "${!listed[@]}"; do
  [ -d "$folder" ] || { fail "README.md lists $folder/, which does not exist"; continue; }
  included=$(find "$folder" -path '*/student_headers' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
    xargs sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' |
    while read -r header; do
      other=${owner[${header##*/}]:-}
      [ -n "$other" ] && [ "$other" != "$folder" ] && echo "$other"
    done | sort -u | tr '\n' ' ')
  [ "$included" = "${listed[$folder]}" ] ||
    fail "$folder/ includes from: ${included:-nothing}; README.md says: ${listed[$folder]:-nothing}"
  for other in ${listed[$folder]}; do
    [ -n "${position[$other]+x}" ] || { fail "$folder → $other: $other has no line"; continue; }
    [ "${position[$other]}" -gt "${position[$folder]}" ] ||
      fail "$folder → $other runs up or sideways: $other stands above or beside $folder in the list"
  done
done

finish "the README's dependency list is what the includes are"
