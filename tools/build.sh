#!/usr/bin/env bash
# Sets up a Debian 12 machine (installs only what is missing), builds the
# programs and the tests, then starts the trainer or runs every test.
#   tools/build.sh run    build and start Redudade
#   tools/build.sh test   build and run the test suite (CTest)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
case "$mode" in run|test) ;; *) echo "usage: $0 run|test" >&2; exit 2 ;; esac

packages=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5sql5 qtmultimedia5-dev libqt5multimedia5-plugins
    libqt5webkit5-dev qttools5-dev qttools5-dev-tools qttranslations5-l10n
    libsqlcipher-dev libkdsoap-dev fonts-wqy-microhei
    fonts-arphic-ukai fonts-arphic-uming fonts-liberation2 espeak-ng
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build

if [ "$mode" = run ]; then
    # The updater's settings and local list for the local service on port
    # 8765: one file of its update folder is new here.
    sh tools/update-demo.sh build build/webservice/update http://127.0.0.1:8765/update/list
    exec build/program/Redudade
fi
cd build
exec ctest --output-on-failure --parallel "$(nproc)"
