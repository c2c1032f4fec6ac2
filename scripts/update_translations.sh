#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Brings every dravel/translations/dravel_<language>.ts up to date with the
# code: new texts come in as unfinished (translate them in Qt Linguist), texts
# gone from the code go. A new language: scripts/update_translations.sh xx
# creates dravel_xx.ts first.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || true)
[ -z "$lupdate" ] && [ -x /usr/lib/qt6/bin/lupdate ] && lupdate=/usr/lib/qt6/bin/lupdate
if [ -z "$lupdate" ]; then
  source scripts/deps.sh
  install_packages "${BUILD_PACKAGES[@]}"
  lupdate=/usr/lib/qt6/bin/lupdate
fi
for language in "$@"; do
  ts=dravel/translations/dravel_$language.ts
  [ -e "$ts" ] || "$lupdate" -silent -locations none -source-language en -target-language "$language" dravel/src -ts "$ts"
done
"$lupdate" -locations none -no-obsolete dravel/src -ts dravel/translations/dravel_*.ts
