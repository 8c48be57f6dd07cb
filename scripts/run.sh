#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and starts it in a working folder (run/, or $QUIZ_WORK_DIR) that holds a
# sample questions file, so a newcomer can take a quiz at once. A teacher's own "tovi.rec" there
# is never overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

bash scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)" --target Quiz quiz-password quiz-questions quiz-results >/dev/null

work=${QUIZ_WORK_DIR:-$top/run}
mkdir -p "$work"
if [ ! -e "$work/tovi.rec" ]; then
    build/quiz-questions import examples/questions.txt -o "$work/tovi.rec"
fi

# The editor opens only with the installation's password; set a first one if there is none. A
# developer's build keeps its settings in the build tree (build/settings/), never in /etc, so no
# administrator is needed.
if ! build/quiz-password --is-set; then
    if password=$(build/quiz-password --random); then
        echo "The question editor's password is now: $password"
        echo "It is shown only this once. Change it with: $top/build/quiz-password"
    else
        echo "warning: no editor password could be set; the editor stays closed until you run:" >&2
        echo "  $top/build/quiz-password" >&2
    fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "There is no display here to show the program's windows on." >&2
    echo "Run it on a desktop, or under a virtual one: xvfb-run -a bash scripts/run.sh" >&2
    exit 1
fi
cd "$work"
status=0
"$top/build/Quiz" || status=$?
# Every attempt is kept (in ~/.local/share/velt/results.sqlite unless the settings say otherwise).
if "$top/build/quiz-results" list 2>/dev/null; then
    echo "More: $top/build/quiz-results --help"
fi
exit $status
