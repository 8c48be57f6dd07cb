#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The teachers' page's screenshots (docs/images/), taken under a window manager (openbox on Xvfb)
# at 1x and 2x, driven by keyboard as a pupil and a teacher would: the name dialog, the end of a
# quiz with the mark 4, the box for a missing test, and the editor with a 70-character line and a
# longer one. Prints which window is active after each modal box. The settings that ask for the
# name and set the editor's password live in a private mount namespace over a copy of /etc/xdg
# (and an empty /srv), so the computer's own are never read or written; hence it needs root.
# Usage: scripts/screenshots-pupil.sh [OUTDIR]    Needs xvfb-run, openbox, xdotool, xprop,
# setxkbmap and ImageMagick (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-docs/images}")
cmake --build build --target Quiz quiz-questions quiz-password >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 700 "$work"
mkdir -p "$work/quiz" "$work/editor" "$work/data" "$work/etc"
cp -a /etc/xdg/. "$work/etc/"
mkdir -p "$work/etc/velt"
printf '[results]\nstore=sqlite\naskName=true\n' >"$work/etc/velt/quiz.ini"
cat >"$work/q.txt" <<'TEXT'
Какой город является столицей России?
A) Санкт-Петербург
B) Москва
C) Новосибирск
ANSWER: A

Сколько будет 7 умножить на 8?
A) 56
B) 54
ANSWER: A

Какое слово пишется с мягким знаком на конце?
A) ночь
B) мяч
ANSWER: A

Сколько дней в високосном году?
A) 365
B) 366
ANSWER: A
TEXT
build/quiz-questions import "$work/q.txt" -o "$work/quiz/tovi.rec" >/dev/null

cp scripts/window-shot.sh "$work/"
cat >"$work/shoot.sh" <<'SHOOT'
set -u
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
# A Russian keyboard, as in a school: xdotool then types without remapping keys (a remapping per
# character makes the program's key handling lag behind).
setxkbmap -layout ru
. "$WORK/window-shot.sh"
active() { echo "scale $SCALE, $1: active window \"$(xdotool getactivewindow getwindowname 2>/dev/null)\""; }
start() { # folder: the program started there, its main window active
    (cd "$1" && exec "$QUIZ") >/dev/null 2>&1 &
    quiz=$!
    sleep 1.5
    xdotool windowactivate --sync "$(xdotool search --name '^Test program' | head -1)"
    sleep 0.3
}
stop() { kill "$quiz"; wait "$quiz" 2>/dev/null || true; }

start "$WORK/quiz"
xdotool key space; sleep 1 # "Опрос"
xdotool key space; sleep 1 # "Вопрос": the name dialog
dialog=$(xdotool getactivewindow)
xdotool type --delay 30 "Щукина-Дробышевская Анастасия"; sleep 1
xdotool key Tab; xdotool type --delay 30 "7Б"; sleep 1
shot "$dialog" name-dialog
xdotool key Return; sleep 1
active "after the name dialog"
answers=$(xdotool search --name '^Answers$' | head -1)
# 3 right of 4 by the keys 1 to 5, Tab and Space for the next question: the mark 4.
xdotool key 1; sleep 0.5
for k in 1 1 2; do
    xdotool key Tab; sleep 0.3; xdotool key space; sleep 0.5; xdotool key "$k"; sleep 0.5
done
xdotool key Tab; sleep 0.3; xdotool key space; sleep 1
shot "$answers" mark-4
stop

start /srv/Тесты
xdotool key space; sleep 1
shot "$(xdotool getactivewindow)" missing-file
xdotool key Return; sleep 0.8
active "after the missing-file box"
stop

start "$WORK/editor"
xdotool key Tab space; sleep 1 # "Подготовка данных"
xdotool type --delay 20 "1234"; xdotool key Return; sleep 1.2
editor=$(xdotool search --name '^Questions file maker$' | head -1)
xdotool type --delay 15 "Какой город был столицей России до того, как ею стала Москва в 1918 г."
sleep 2; xdotool key Tab; sleep 0.5
xdotool type --delay 15 "Вторая строка вопроса длиннее семидесяти знаков: всё, что после них, отмечено цветом"
sleep 2; xdotool key End; sleep 1
shot "$editor" editor
stop
kill "$wm"
SHOOT
export WORK=$work QUIZ=$top/build/Quiz OUT=$out
for scale in 1 2; do
    SCALE=$scale unshare -m bash -c '
        set -eu
        mount --bind "$WORK/etc" /etc/xdg
        mount -t tmpfs none /srv # a folder with no test, named as a school would
        mkdir /srv/Тесты
        echo 1234 | "'"$top"'/build/quiz-password" >/dev/null 2>&1
        XDG_RUNTIME_DIR=$WORK XDG_DATA_HOME=$WORK/data QT_SCALE_FACTOR=$SCALE SCALE=$SCALE \
            xvfb-run -a -s "-screen 0 1280x1024x24" bash "$WORK/shoot.sh"'
    # The editor emptied its folder's test; the next scale starts from the same state.
    rm -f "$work/editor/tovi.rec"*
done
echo "screenshots in $out"
