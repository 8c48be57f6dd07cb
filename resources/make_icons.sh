#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the program's and the workspace's icons' PNG sizes from its SVG into resources/icons/NxN/ (needs
# rsvg-convert, Debian librsvg2-bin). The PNGs are kept in the repository, so a build needs no
# SVG renderer; run this again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/icons"
for icon in org.velt.Quiz org.velt.QuizTeacher; do
    for size in 16 22 32 48 64 128 256; do
        mkdir -p "${size}x${size}"
        rsvg-convert -w "$size" -h "$size" "$icon.svg" -o "${size}x${size}/$icon.png"
    done
done
