#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages libquorvane0, libquorvane-dev, quorvane-cli and
# dravel into build-deb/ (a Release build of its own, no tests), from the same
# install rules as `cmake --install`.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
install_packages "${BUILD_PACKAGES[@]}" dpkg-dev file binutils
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF
cmake --build build-deb -j2
(cd build-deb && cpack -G DEB)
ls -l build-deb/*.deb
