#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every include points down: runtime <- questions <- (results, display-free logic of the windows)
# <- shell/toolkit <- the windows <- shell (launcher and start-up). A file may include only its own
# layer and those below it.
set -euo pipefail
cd "$(dirname "$0")/.."

core_logic='core/exam/Grading|core/passwords/PasswordCheck|core/exam/AttemptObserver'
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
for f in $(git ls-files 'core/runtime/*.h' 'core/runtime/*.cpp'); do check "$f" 'core/runtime/'; done
for f in $(git ls-files 'core/questions/*.h' 'core/questions/*.cpp'); do check "$f" 'core/runtime/|core/questions/'; done
for f in $(git ls-files 'core/results/*.h' 'core/results/*.cpp'); do check "$f" "core/runtime/|core/questions/|core/results/|$core_logic"; done
for f in $(git ls-files 'core/judge/*.h' 'core/judge/*.cpp'); do check "$f" "core/runtime/|core/questions/|core/results/|core/judge/|$core_logic"; done
for f in $(git ls-files core/exam/Grading.\* core/passwords/PasswordCheck.\*); do check "$f" 'core/runtime/|core/questions/|core/exam/Grading|core/passwords/PasswordCheck'; done
for f in $(git ls-files 'toolkit/*'); do check "$f" 'core/runtime/|toolkit/|ui_'; done
for f in $(git ls-files 'quiz/*.h' 'quiz/*.cpp' 'preparation/*.h' 'preparation/*.cpp'); do
    check "$f" 'core/runtime/|core/questions/|core/results/|quiz/|preparation/|toolkit/|ui_'
done
exit $bad
