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
