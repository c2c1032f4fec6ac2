#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gives every tracked source file (C++, CMake, shell, Python, JavaScript) an
# SPDX-License-Identifier line at its top, after a "#!" line: LGPL-3.0-or-later
# for the connection library (quorvane/), GPL-3.0-or-later for the rest.
# Files that have one already are left as they are, so running it again
# changes nothing.
#   scripts/spdx_headers.sh [FILE...]          add where missing (all tracked files by default)
#   scripts/spdx_headers.sh --check [FILE...]  list the files without one; status 1 if any
#                                              (77 outside a git checkout)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi

# The comment that starts a line in this file, or nothing for a file that is
# not source code.
comment_for() {
  local file=$1 name=${1##*/}
  case "$name" in
    *.cpp | *.h | *.hpp | *.cc | *.c | *.cpp.in | *.h.in | *.js | *.mjs) echo "//" ;;
    CMakeLists.txt | *.cmake | *.cmake.in | *.sh | *.py | *.service.in | *.service) echo "#" ;;
    *.*) ;;
    *)
      # Scripts without an extension (./run, ./test) are known by their first line.
      if head -n1 -- "$file" 2>/dev/null | grep -Eq '^#!.*\b(ba|da|z)?sh\b|^#!.*python'; then echo "#"; fi
      ;;
  esac
}

licence_for() {
  case "$1" in
    quorvane/*) echo "LGPL-3.0-or-later" ;;
    *) echo "GPL-3.0-or-later" ;;
  esac
}

has_line() { head -n 5 -- "$1" | grep -q 'SPDX-License-Identifier:'; }

# Paths relative to the repository, which decide the licence.
files=()
for given in "$@"; do files+=("$(realpath -m --relative-to="$root" -- "$given")"); done
cd "$root"
if [ $check = 1 ] && ! git rev-parse --git-dir >/dev/null 2>&1; then
  echo "not a git checkout: no tracked files to check" >&2
  exit 77
fi
[ $# -gt 0 ] || mapfile -t files < <(git ls-files)

missing=0
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  comment=$(comment_for "$file")
  [ -n "$comment" ] || continue
  has_line "$file" && continue
  if [ $check = 1 ]; then
    echo "$file"
    missing=$((missing + 1))
    continue
  fi
  line="$comment SPDX-License-Identifier: $(licence_for "$file")"
  tmp=$(mktemp "$file.XXXXXX")
  if head -n1 -- "$file" | grep -q '^#!'; then
    { head -n1 -- "$file"; echo "$line"; tail -n +2 -- "$file"; } >"$tmp"
  else
    { echo "$line"; cat -- "$file"; } >"$tmp"
  fi
  chmod --reference="$file" "$tmp"
  mv -- "$tmp" "$file"
done

if [ $check = 1 ] && [ $missing -gt 0 ]; then
  echo "$missing file(s) above have no SPDX-License-Identifier line: scripts/spdx_headers.sh adds it" >&2
  exit 1
fi
exit 0
