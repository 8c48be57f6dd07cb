#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every include points down: runtime <- questions <- (results, display-free logic of the windows)
# <- shell/toolkit <- the windows <- shell (launcher and start-up). A file may include only its own
# layer and those below it.
set -euo pipefail
cd "$(dirname "$0")/.."

core_logic='quiz/Grading|preparation/PasswordCheck|quiz/AttemptObserver'
bad=0
check() { # FILE ALLOWED-REGEX
    local file=$1 allowed=$2 inc
    while IFS= read -r inc; do
        if ! [[ $inc =~ ^($allowed) ]]; then
            echo "$file includes \"$inc\", a layer above it" >&2
            bad=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
}
for f in $(git ls-files 'runtime/*.h' 'runtime/*.cpp'); do check "$f" 'runtime/'; done
for f in $(git ls-files 'questions/*.h' 'questions/*.cpp'); do check "$f" 'runtime/|questions/'; done
for f in $(git ls-files 'results/*.h' 'results/*.cpp'); do check "$f" "runtime/|questions/|results/|$core_logic"; done
for f in $(git ls-files quiz/Grading.\* preparation/PasswordCheck.\*); do check "$f" 'runtime/|questions/|quiz/Grading|preparation/PasswordCheck'; done
for f in $(git ls-files 'shell/toolkit/*'); do check "$f" 'runtime/|shell/toolkit/|ui_'; done
for f in $(git ls-files 'quiz/*.h' 'quiz/*.cpp' 'preparation/*.h' 'preparation/*.cpp'); do
    check "$f" 'runtime/|questions/|results/|quiz/|preparation/|shell/toolkit/|ui_'
done
exit $bad
