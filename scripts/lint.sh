#!/usr/bin/env bash
# Checks the sources for constructs the project does not use:
# "using namespace" in headers, NULL, string-based signal/slot connections.
set -u
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root" || exit 2
sources=$(find . -path ./build -prune -o -path './build-*' -prune -o \( -name '*.h' -o -name '*.cpp' \) -print)
status=0
report() {
  if [ -n "$2" ]; then
    printf '%s:\n%s\n\n' "$1" "$2"
    status=1
  fi
}
headers=$(printf '%s\n' $sources | grep '\.h$')
report "using namespace in a header" "$(grep -n 'using namespace' $headers 2>/dev/null)"
report "NULL (use nullptr)" "$(grep -nw 'NULL' $sources 2>/dev/null)"
report "string-based connection (connect member-function pointers)" \
  "$(grep -nE '\b(SIGNAL|SLOT)\(' $sources 2>/dev/null)"
[ "$status" -eq 0 ] && echo "lint: clean"
exit "$status"
