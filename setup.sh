#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), configures the
# build folder with Ninja (and ccache when present) and builds: everything, or
# the targets named as arguments (./setup.sh program builds the program folder).
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  cmake ninja-build g++ ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev libgl-dev
  libsqlite3-dev sqlite3 zlib1g-dev
  # The keeper of the keys asks the X server where it sends them.
  libxcb1-dev
  xvfb xauth poppler-utils
  # The desktop tests: a window manager and the X test extension.
  openbox libx11-dev libxtst-dev
  fonts-liberation fonts-dejavu-extra
  # The language lane runs tests on a German and a French desktop.
  locales
)
# Building with clang (CXX=clang++, see README) needs it and its sanitizer runtime.
case "${CXX:-}" in
  *clang*) packages+=(clang libclang-rt-dev) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The language lane's locales, made once (locale -a spells them de_DE.utf8 or de_DE.UTF-8).
lane_locales=(de_DE.UTF-8 fr_FR.UTF-8)
absent=()
for l in "${lane_locales[@]}"; do
  locale -a 2>/dev/null | grep -qiE "^${l%.UTF-8}\.utf-?8$" || absent+=("$l")
done
if [ ${#absent[@]} -gt 0 ]; then
  echo "Making the locales: ${absent[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  for l in "${absent[@]}"; do
    # Uncomment the locale's line in /etc/locale.gen, or add it.
    if grep -q "^# *$l UTF-8" /etc/locale.gen 2>/dev/null; then
      "${sudo_cmd[@]}" sed -i "s/^# *$l UTF-8/$l UTF-8/" /etc/locale.gen
    elif ! grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$l UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${sudo_cmd[@]}" locale-gen
fi

build=${VIGITRAX_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  # VIGITRAX_CMAKE_ARGS adds options such as -DVIGITRAX_SANITIZE=ON (see README).
  # shellcheck disable=SC2086
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${VIGITRAX_CMAKE_ARGS:-}
fi
if [ $# -gt 0 ]; then
  cmake --build "$build" --target "$@"
else
  cmake --build "$build"
fi
