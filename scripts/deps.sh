# SPDX-License-Identifier: GPL-3.0-or-later
# Package lists and the installer shared by ./run and ./test (Debian and Ubuntu).
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-declarative-dev libgl-dev libssl-dev libsqlite3-dev libpq-dev fonts-dejavu-core qtkeychain-qt6-dev libsecret-1-0 qt6-l10n-tools qt6-tools-dev qt6-translations-l10n)
TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev clang-format dbus gnome-keyring microsocks lintian dpkg-dev file binutils appstream systemd git postgresql xvfb xdotool at-spi2-core python3-pyatspi python3)

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
