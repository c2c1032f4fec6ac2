#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures of the window: builds the client as ./run does
# (into build/), starts its demo on Qt's offscreen platform and lets it save the
# window once the channel is busy: once with the channel's users, once with the
# Clan tab. Run it again when the window changes.
#   scripts/screenshot.sh [FILE [CLAN_FILE]]
#   (default docs/screenshot.png and docs/screenshot-clan.png)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=OFF
cmake --build build -j2 --target dravel
out=${1:-docs/screenshot.png}
clan=${2:-docs/screenshot-clan.png}
mkdir -p "$(dirname "$out")" "$(dirname "$clan")"
QT_QPA_PLATFORM=offscreen build/dravel/dravel --demo --screenshot "$out"
echo "Wrote $out"
QT_QPA_PLATFORM=offscreen build/dravel/dravel --demo --tab clan --screenshot "$clan"
echo "Wrote $clan"
