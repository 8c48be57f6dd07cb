#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project needs, when any is missing. Safe to run again.
set -euo pipefail

packages=(
    cmake g++ make pkg-config clang-format git
    qt6-base-dev qt6-qpa-plugins libgtest-dev libbenchmark-dev libjpeg62-turbo-dev libsodium-dev
    xvfb xauth xdotool imagemagick strace acl libxcb1-dev openbox time
    stress-ng
    fonts-paratype fonts-liberation2 fonts-dejavu-core
    python3-pil
    debhelper dpkg-dev fakeroot lintian groff-base appstream desktop-file-utils shared-mime-info libglib2.0-bin librsvg2-bin x11-utils file
    libqt6sql6-sqlite libsqlite3-dev libqt6sql6-psql libpq-dev postgresql chromium poppler-utils libxcursor1
    qt6-charts-dev libxlsxwriter-dev libreoffice-calc-nogui unzip
    libsystemd-dev systemd clang libclang-rt-14-dev
    debootstrap systemd-container
    libxlsxwriter-dev libreoffice-calc-nogui
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
if ! command -v apt-get >/dev/null 2>&1; then
    echo "error: apt-get is not available; install these packages by hand: ${missing[*]}" >&2
    exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo=(sudo)
    else
        echo "error: installing packages needs root; run as root or install: ${missing[*]}" >&2
        exit 1
    fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
