#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of the window: builds the client as ./run does
# (into build/), starts its demo on Qt's offscreen platform and lets it save the
# window once the channel is busy, in English (docs/screenshot.png), in
# German (docs/screenshot-de.png), and with the Clan tab (docs/screenshot-clan.png).
# Run it again when the window changes.
#   scripts/screenshot.sh                        all three pictures
#   scripts/screenshot.sh FILE [LANGUAGE [TAB]]  one picture (LANGUAGE: en, de, ...; default en;
#                                                TAB: channel, friends or clan)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=OFF
cmake --build build -j2 --target dravel
shoot() {
  mkdir -p "$(dirname "$1")"
  local tab=()
  [ -n "${3:-}" ] && tab=(--tab "$3")
  LANGUAGE=$2 QT_QPA_PLATFORM=offscreen build/dravel/dravel --demo "${tab[@]}" --screenshot "$1"
  echo "Wrote $1"
}
if [ $# -gt 0 ]; then
  shoot "$1" "${2:-en}" "${3:-}"
else
  shoot docs/screenshot.png en
  shoot docs/screenshot-de.png de
  shoot docs/screenshot-clan.png en clan
fi
