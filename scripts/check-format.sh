#!/usr/bin/env bash
# Checks that every C and C++ source of the project (src, tests, bench,
# packaging) follows .clang-format; names the files that do not and exits 1.
# `scripts/check-format.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find src tests bench packaging -name '*.cpp' -o -name '*.h' -o -name '*.c' | sort)
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
[ ${#bad[@]} -eq 0 ] && exit 0
echo "not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
printf '  %s\n' "${bad[@]}" >&2
exit 1
