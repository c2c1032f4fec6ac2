#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the tree can be released as the version CMakeLists.txt names:
# nothing uncommitted, CHANGELOG.md and the AppStream metadata name the
# version, and the whole suite passes (./test). Then it tags the commit
# v<version> (with --tag) and says how to build the packages.
#   scripts/release.sh [--tag]
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "release: $*" >&2
  exit 1
}

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "CMakeLists.txt names no project version"
echo "release: version $version"

[ -z "$(git status --porcelain)" ] || fail "the tree has changes not committed:
$(git status --short)"
grep -Eq "^## $version( |$)" CHANGELOG.md || fail "CHANGELOG.md has no section \"## $version\""
grep -q "<release version=\"$version\"" packaging/metainfo/*.metainfo.xml ||
  fail "the AppStream metadata names no release $version"
if git rev-parse -q --verify "refs/tags/v$version" >/dev/null; then
  [ "$(git rev-parse "v$version^{commit}")" = "$(git rev-parse HEAD)" ] || fail "v$version already tags another commit"
fi

./test || fail "the tests do not pass"
[ -z "$(git status --porcelain)" ] || fail "the tests changed the tree"

if [ "${1:-}" = "--tag" ]; then
  git tag -a "v$version" -m "Release $version"
  echo "release: tagged v$version"
fi
echo "release: $version is ready; scripts/build_packages.sh builds its packages"
