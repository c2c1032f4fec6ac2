#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file of the repository drifts from .clang-format.
# scripts/check_format.sh --fix rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/format-drift.$$; then
  grep -E '^[^ ].*: (error|warning):' /tmp/format-drift.$$ | cut -d: -f1 | sort -u | sed 's/^/format drift: /'
  rm -f /tmp/format-drift.$$
  echo "Run scripts/check_format.sh --fix"
  exit 1
fi
rm -f /tmp/format-drift.$$
