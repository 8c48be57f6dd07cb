#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The exam options dialog's screenshots (docs/images/exam-options-*), under a window manager
# (openbox on Xvfb) at 1x and 2x: the workspace over a test of three questions whose options
# file shuffles the answers, on a computer whose settings fix the draw, so the dialog shows a
# fixed option. The settings are read at /etc/xdg/velt/quiz.ini as an installed program reads
# them, but a private mount namespace puts a folder of the script's own there (the computer's
# own settings are never read nor touched), hence it needs root; the tests' build of the
# workspace is the one that can be pointed at that file.
# Usage: scripts/screenshots-exam-options.sh [OUTDIR]    Needs xvfb-run, openbox, xdotool, xprop
# and ImageMagick (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-docs/images}")
cmake --build build --target quiz-teacher-test quiz-questions >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
mkdir -p "$work/class" "$work/data" "$work/etc" "$work/config"
cp -a /etc/xdg/. "$work/etc/"
rm -rf "$work/etc/velt"
mkdir -p "$work/etc/velt"
printf '[exam]\ndraw=10\n' >"$work/etc/velt/quiz.ini"
printf 'Вопрос %s?\nA) да\nB) нет\nANSWER: A\n\n' 1 2 3 >"$work/q.txt"
build/quiz-questions import "$work/q.txt" -o "$work/class/tovi.rec" >/dev/null
printf '[exam]\nshuffle=answers\ntime=20\n' >"$work/class/tovi.rec.exam.ini"
cp scripts/window-shot.sh "$work/"
cat >"$work/shoot.sh" <<'SHOOT'
set -u
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
. "$WORK/window-shot.sh"
"$TEACHER" "$WORK/class/tovi.rec" >"$WORK/teacher.log" 2>&1 &
teacher=$!
window=$(window_named 'tovi.rec' "$WORK/teacher.log") || exit 1
xdotool windowactivate --sync "$window"
sleep 0.5
xdotool key ctrl+shift+p
dialog=$(window_named 'Параметры экзамена' "$WORK/teacher.log") || exit 1
sleep 1
shot "$dialog" exam-options
kill "$teacher"
wait "$teacher" 2>/dev/null
kill "$wm"
SHOOT
export WORK=$work TEACHER=$top/build/tests/quiz-teacher-test OUT=$out
for scale in 1 2; do
    SCALE=$scale unshare -m bash -c '
        set -eu
        mount --bind "$WORK/etc" /etc/xdg
        QUIZ_TEST_SETTINGS_FILE=/etc/xdg/velt/quiz.ini XDG_RUNTIME_DIR=$WORK XDG_DATA_HOME=$WORK/data \
            XDG_CONFIG_HOME=$WORK/config QT_SCALE_FACTOR=$SCALE SCALE=$SCALE \
            xvfb-run -a -s "-screen 0 2600x2000x24" bash "$WORK/shoot.sh"'
done
echo "screenshots in $out"
