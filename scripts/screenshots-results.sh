#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Results page's screenshots (docs/images/results-*), under a window manager (openbox on
# Xvfb) at 1x and 2x: the workspace over a store of two classes made with the store's own API,
# switched to its Results page by keyboard, once with the summary and once with the item
# analysis. The computer's own settings are never read: a private mount namespace puts an empty
# /etc/xdg/velt in place, hence it needs root.
# Usage: scripts/screenshots-results.sh [OUTDIR]    Needs xvfb-run, openbox, xdotool, xprop and
# ImageMagick (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-docs/images}")
cmake --build build --target quiz-teacher quiz-questions results-demo-store >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
mkdir -p "$work/class" "$work/data/velt" "$work/etc" "$work/config"
cp -a /etc/xdg/. "$work/etc/"
rm -rf "$work/etc/velt"
mkdir -p "$work/etc/velt"
printf 'В каком году основана Москва?\nA) 1147\nB) 1240\nANSWER: A\n' >"$work/q.txt"
build/quiz-questions import "$work/q.txt" -o "$work/class/tovi.rec" >/dev/null
build/tests/results-demo-store "$work/data/velt/results.sqlite"
cp scripts/window-shot.sh "$work/"
cat >"$work/shoot.sh" <<'SHOOT'
set -u
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
# A Russian keyboard, so the pages' mnemonics (Alt+Р, Alt+Д, Alt+А) are typed as a teacher types them.
setxkbmap -layout ru
. "$WORK/window-shot.sh"
"$TEACHER" "$WORK/class/tovi.rec" >"$WORK/teacher.log" 2>&1 &
teacher=$!
window=$(window_named 'tovi.rec' "$WORK/teacher.log") || exit 1
xdotool windowactivate --sync "$window"
sleep 0.5
xdotool key alt+Cyrillic_er; sleep 2 # the Results page, read when first shown
xdotool key alt+Cyrillic_de; sleep 1 # its summary
shot "$window" results
xdotool key alt+Cyrillic_a; sleep 1 # the item analysis
shot "$window" results-items
kill "$teacher"
wait "$teacher" 2>/dev/null
kill "$wm"
SHOOT
export WORK=$work TEACHER=$top/build/quiz-teacher OUT=$out
for scale in 1 2; do
    rm -rf "$work/config" # each scale with the window at its first size
    SCALE=$scale unshare -m bash -c '
        set -eu
        mount --bind "$WORK/etc" /etc/xdg
        XDG_RUNTIME_DIR=$WORK XDG_DATA_HOME=$WORK/data XDG_CONFIG_HOME=$WORK/config QT_SCALE_FACTOR=$SCALE \
            SCALE=$SCALE xvfb-run -a -s "-screen 0 2600x2000x24" bash "$WORK/shoot.sh"'
done
echo "screenshots in $out"
