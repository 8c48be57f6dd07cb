#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the binary needs Qt GUI or Widgets (its NEEDED entries, readelf -d): the judge runs
# as a system service with no display and must not carry the toolkit. Usage: check-no-gui.sh BINARY
set -euo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
if grep -E '^libQt6(Gui|Widgets|OpenGL|Xcb)' <<<"$needed"; then
    echo "error: $1 links Qt GUI or Widgets (above); it may use Qt Core, Network and Sql only" >&2
    exit 1
fi
