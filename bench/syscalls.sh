#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Counts the system requests on the questions file: reading 100,000 records through the slot (one
# benchmark pass), and 1,000 presses of "Вопрос" in the quiz window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target slot_bench startup_bench >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
strace -f -c -e trace=read,lseek,fstat,newfstatat,statx -o "$out" \
    "$build/bench/slot_bench" --benchmark_min_time=0 --benchmark_repetitions=1 >/dev/null 2>&1
cat "$out"
awk '$NF=="read"||$NF=="lseek"||$NF=="fstat"||$NF=="newfstatat"||$NF=="statx" {
        n[$NF]=$4 }
     END { for (k in n) printf "%-10s %.2f per record\n", k, n[k]/100000 }' "$out"

# The presses: every request on the questions file between the benchmark's two marks.
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
QT_QPA_PLATFORM=offscreen strace -f -y -o "$out" \
    "$build/bench/startup_bench" --benchmark_filter='pressQuestion/iterations:1000' >/dev/null 2>&1
awk '/pressQuestion-begin/ { on = 1; next }
     /pressQuestion-end/   { on = 0 }
     on && /tovi\.rec>/    { split($0, a, "("); sub(/^[0-9]+ +/, "", a[1]); n[a[1]]++ }
     END { printf "1000 presses of \"Вопрос\", requests on tovi.rec:"
           for (k in n) printf " %s %.3f", k, n[k] / 1000
           printf " per press\n" }' "$out"

# Start-up to the first paint, offscreen: the system requests of the program against the bare Qt
# program (and an earlier build's, OLD_PROGRAM=path), and the files the program opens that the
# bare one does not.
cmake --build "$build" --target Quiz startup_reference quit_at_first_paint >/dev/null
work=$(mktemp -d)
trap 'rm -f "$out"; rm -rf "$work"' EXIT
preload=$PWD/$build/bench/libquit_at_first_paint.so
startupCalls() { # LABEL PATH
    (cd "$work" && QT_QPA_PLATFORM=offscreen LD_PRELOAD=$preload strace -f -o "$work/$1.trace" "$2" \
        >/dev/null 2>"$work/$1.err")
    (cd "$work" && QT_QPA_PLATFORM=offscreen LD_PRELOAD=$preload strace -f -c -o "$work/$1.count" "$2" \
        >/dev/null 2>&1)
    awk -v l="$1" -v e="$(wc -c <"$work/$1.err")" '
        $NF == "clone3" || $NF == "futex" || $NF == "openat" || $NF == "mmap" { n[$NF] = $4 }
        $NF == "total" { t = $4 }
        END { printf "start-up %-9s clone3 %d, futex %d, openat %d, mmap %d, all %d requests; %d bytes on stderr\n",
              l, n["clone3"], n["futex"], n["openat"], n["mmap"], t, e }' "$work/$1.count"
    # (a request another thread interrupted shows its result on a later line: taken as opened)
    grep 'openat(' "$work/$1.trace" | grep -v '= -1 ' | sed -n 's/.*openat([^"]*"\([^"]*\)".*/\1/p' |
        grep -v "^$work" | sort -u >"$work/$1.files"
}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
startupCalls program "$PWD/$build/Quiz"
[ -n "${OLD_PROGRAM:-}" ] && startupCalls old "$OLD_PROGRAM"
startupCalls reference "$PWD/$build/bench/startup_reference"
for who in program ${OLD_PROGRAM:+old}; do
    echo "opened by the $who, not by the reference:"
    comm -13 "$work/reference.files" "$work/$who.files" | grep -v "^$PWD/$build" | sed 's/^/  /'
done
