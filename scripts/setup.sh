#!/usr/bin/env bash
# setup.sh [--tests]: installs the Debian packages that build and run the app, and with --tests also
# those the tests and benchmarks need. Safe to run again: it asks apt only for what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavdevice-dev libavfilter-dev
    libx264-dev
    libssl-dev openssl
    libturbojpeg0-dev zlib1g-dev
    libavahi-client-dev libavahi-compat-libdnssd-dev
    libqrencode-dev
    qtkeychain-qt6-dev
    libpulse-dev libglib2.0-dev
    libx11-dev libxcb1-dev libx11-xcb-dev libxcb-keysyms1-dev libxcb-shape0-dev libxkbcommon-dev libxkbcommon-x11-dev
    fonts-inter
    avahi-daemon dbus
)
test_packages=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    avahi-utils dbus-x11 gnome-keyring libsecret-tools zbar-tools ffmpeg libglib2.0-bin
    xvfb xdotool xclip x11-utils imagemagick pulseaudio pulseaudio-utils openbox iproute2
    desktop-file-utils appstream
)
[ "${1:-}" = --tests ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
