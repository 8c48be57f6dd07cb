#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Screenshots of the main window and the quiz window under a window manager (openbox on Xvfb), at
# each scale asked for (default 1 and 2), with a question of descender-heavy Cyrillic lines; and
# what the desktop is told about the windows (task bar, owner).  Usage: scripts/screenshots.sh
# [OUTDIR] [SCALE...]    QUESTIONS=FILE takes the questions from a text of your own (the README's
# picture: QUESTIONS=examples/questions.txt). Needs xvfb-run, openbox, xdotool, xprop and ImageMagick (scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-build/screenshots}")
shift || true
scales=("${@:-1}")
[ $# -eq 0 ] && scales=(1 2)
cmake --build build --target Quiz quiz-questions >/dev/null
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/q.txt" <<'TEXT'
Уруру, дрзфщ уруру, дрзфщ уруру, дрзфщ уруру, дрзфщ уруру, дрзфщ уру
Вторая строка: у кого-то рыжий друг, а у дуры — прутья?
Третья: ёж, щука, цапля, фуфайка, дуршлаг, уд, груша, рупор
Четвёртая строка вопроса с хвостами ру ду фу цу щу
A) уруру, дрзфщ
B) Дружба и труд — вот наш девиз, друзья, ура!
C) Рыбу ловят удочкой у реки, а грибы — в роще.
D) ответ
ANSWER: B
TEXT
[ -n "${QUESTIONS:-}" ] && cp "$QUESTIONS" "$work/q.txt"
build/quiz-questions import "$work/q.txt" -o "$work/tovi.rec" >/dev/null

cat >"$work/shoot.sh" <<'SHOOT'
set -u
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
(cd "$WORK" && exec "$QUIZ") >/dev/null 2>&1 &
quiz=$!
sleep 1.5
main=$(xdotool search --name "^Test program" | head -1)
import -window root "$OUT/main-$SCALE.png"
xdotool windowactivate --sync "$main" key space
sleep 1
answers=$(xdotool search --name "^Answers$" | head -1)
xdotool windowactivate --sync "$answers" key space
sleep 1
import -window root "$OUT/quiz-$SCALE.png"
# The window alone after a right answer, its verdict on green.
xdotool windowactivate --sync "$answers" key Tab key Tab key space
sleep 0.5
import -window "$answers" "$OUT/verdict-$SCALE.png"
echo "scale $SCALE, quiz window:"
xwininfo -id "$answers" | grep -E "Width|Height"
xprop -id "$answers" WM_TRANSIENT_FOR _NET_WM_STATE _NET_FRAME_EXTENTS
echo "main window:"
xprop -id "$main" WM_TRANSIENT_FOR _NET_WM_STATE
kill "$quiz" "$wm"
SHOOT
for scale in "${scales[@]}"; do
    WORK=$work QUIZ=$top/build/Quiz OUT=$out SCALE=$scale QT_SCALE_FACTOR=$scale \
        XDG_RUNTIME_DIR=$work xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/shoot.sh"
done
echo "screenshots in $out"
