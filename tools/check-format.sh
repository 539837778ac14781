#!/usr/bin/env bash
# Every C++ source of the project in the house format (.clang-format at the root). Prints the files
# that differ and fails; `clang-format -i FILE` puts one right.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools bench -name '*.cpp' -o -name '*.h')
# One clang-format per batch of files; its warnings name each file that differs.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -n 60 -P 2 clang-format --dry-run 2>&1 | grep -o '^[^:]*: warning' | sed 's/: warning//' | sort -u || true)
if [ -n "$report" ]; then
  echo "Not in the house format (run clang-format -i on them):"
  printf '  %s\n' $report
  exit 1
fi
echo "All ${#files[@]} sources in the house format."
