#!/usr/bin/env bash
# The executable stands alone: it imports only DLLs that every Windows has, and
# no math routine from the C runtime DLL, whose results differ from one
# Windows to another.
# Usage: imports_test.sh OBJDUMP EXECUTABLE
set -euo pipefail
objdump=$1
exe=$2
imports=$("$objdump" -p "$exe")
status=0
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$imports" | tr 'A-Z' 'a-z' | sort -u)
for dll in $dlls; do
  case $dll in
    kernel32.dll | msvcrt.dll | user32.dll | advapi32.dll | shell32.dll) ;;
    *) echo "FAIL: imports $dll, which is not part of Windows" && status=1 ;;
  esac
done
# The routines msvcrt.dll is asked for: the lines after its DLL Name.
runtime=$(awk '/DLL Name:/ {inside = tolower($3) == "msvcrt.dll"; next}
               inside && NF == 3 && $2 ~ /^[0-9]+$/ {print $3}' <<<"$imports")
[ -n "$runtime" ] || { echo "FAIL: found no imports from msvcrt.dll to look at" && status=1; }
# printf itself is imported for the threading library's debugging messages only.
math='^_?(acos|asin|atan|atan2|cos|cosh|exp|fabs|floor|ceil|fmod|frexp|ldexp|log|log10|modf|pow|sin|sinh|sqrt|tan|tanh|strtod|atof|hypot|_hypot|_cabs|sprintf|snprintf|_snprintf|vsnprintf|_vsnprintf|sscanf)$'
for routine in $runtime; do
  if [[ $routine =~ $math ]]; then
    echo "FAIL: takes $routine from msvcrt.dll"
    status=1
  fi
done
[ "$status" -ne 0 ] || echo "imports only $(echo $dlls), no math or number formatting from msvcrt.dll"
exit "$status"
