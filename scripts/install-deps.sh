#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need (as root; skips what is there).
set -euo pipefail
packages=(
    cmake g++ make pkg-config ninja-build dpkg-dev ccache
    libgtest-dev
    libx11-dev libx11-xcb-dev libxcb-xinput-dev libxtst-dev libxres-dev libxi-dev libxkbcommon-dev
    nlohmann-json3-dev libwayland-dev libwayland-bin libsystemd-dev
    gnome-shell xwayland gir1.2-gtk-4.0 python3-gi dbus debootstrap
    sway wtype wev qt6-wayland
    qt6-base-dev fonts-dejavu-core
    procps zip xvfb x11-xkb-utils xkb-data openbox imagemagick
    desktop-file-utils dex libglib2.0-bin
    file lintian appstream nsis
    g++-mingw-w64-x86-64-posix wine wine64
    clang libclang-rt-14-dev
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
