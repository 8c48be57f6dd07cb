#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up against a bare Qt program: the time from starting the process to the main window's
# first paint (a preloaded library ends either program there), in interleaved pairs, offscreen
# and on Xvfb; then the peak memory of both (/usr/bin/time -v). Prints min/median/max of the
# program-to-reference ratios.  Usage: bench/startup.sh [PAIRS]   (default 50)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
pairs=${1:-50}
cmake --build "$build" --target Quiz startup_reference quit_at_first_paint >/dev/null

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export QUIZ_BENCH_PROGRAM=$PWD/$build/Quiz
export QUIZ_BENCH_REFERENCE=$PWD/$build/bench/startup_reference
export QUIZ_BENCH_PRELOAD=$PWD/$build/bench/libquit_at_first_paint.so
export QUIZ_BENCH_WORK=$work
export QUIZ_BENCH_OLD=${OLD_PROGRAM:-}

measure() { # LABEL: pairs of timed runs in the current environment
    python3 - "$1" "$pairs" <<'PY'
import os, resource, statistics, subprocess, sys, time
label, pairs = sys.argv[1], int(sys.argv[2])
env = dict(os.environ, LD_PRELOAD=os.environ["QUIZ_BENCH_PRELOAD"])
progs = {"program": os.environ["QUIZ_BENCH_PROGRAM"], "reference": os.environ["QUIZ_BENCH_REFERENCE"]}
if os.environ.get("QUIZ_BENCH_OLD"):
    progs["old"] = os.environ["QUIZ_BENCH_OLD"]
cpu = {}
def run(path):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run([path], env=env, cwd=os.environ["QUIZ_BENCH_WORK"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    took = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{path} ended with {done.returncode}")
    cpu.setdefault(path, []).append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)
    return took * 1000
for p in progs.values():  # warm the caches
    run(p)
times = {k: [] for k in progs}
ratios = {k: [] for k in progs if k != "reference"}
for i in range(pairs):
    order = list(progs)
    order = order[i % len(order):] + order[:i % len(order)]  # each first in turn
    got = {k: run(progs[k]) for k in order}
    for k in got:
        times[k].append(got[k])
    for k in ratios:
        ratios[k].append(got[k] / got["reference"])
med = statistics.median
for k in ratios:
    r = ratios[k]
    print(f"{label}: {k} {med(times[k]):.1f} ms, reference {med(times['reference']):.1f} ms "
          f"(medians of {pairs} rounds); ratio min {min(r):.2f} median {med(r):.2f} max {max(r):.2f}; "
          f"CPU {med(cpu[progs[k]]):.1f} ms against {med(cpu[progs['reference']]):.1f} ms")
PY
}

peak() { # PATH: median of five peak resident sizes in kB
    local path=$1 sizes=()
    for _ in 1 2 3 4 5; do
        sizes+=("$(cd "$work" && LD_PRELOAD=$QUIZ_BENCH_PRELOAD /usr/bin/time -v "$path" 2>&1 >/dev/null |
            awk -F': ' '/Maximum resident set size/ {print $2}')")
    done
    printf '%s\n' "${sizes[@]}" | sort -n | sed -n 3p
}

QT_QPA_PLATFORM=offscreen measure offscreen

display=:$((100 + RANDOM % 800))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -S "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
(unset QT_QPA_PLATFORM WAYLAND_DISPLAY; DISPLAY=$display measure Xvfb)

memory() { # LABEL: peak memory of both in the current environment
    local program_kb reference_kb
    program_kb=$(peak "$QUIZ_BENCH_PROGRAM")
    reference_kb=$(peak "$QUIZ_BENCH_REFERENCE")
    awk -v l="$1" -v p="$program_kb" -v r="$reference_kb" 'BEGIN {
        printf "peak memory (%s): program %.1f MB, reference %.1f MB, ratio %.2f\n", l, p / 1024, r / 1024, p / r }'
}
QT_QPA_PLATFORM=offscreen memory offscreen
(unset QT_QPA_PLATFORM WAYLAND_DISPLAY; DISPLAY=$display memory Xvfb)
if [ -n "$QUIZ_BENCH_OLD" ]; then
    QT_QPA_PLATFORM=offscreen QUIZ_BENCH_PROGRAM=$QUIZ_BENCH_OLD memory "offscreen, old"
    (unset QT_QPA_PLATFORM WAYLAND_DISPLAY; QUIZ_BENCH_PROGRAM=$QUIZ_BENCH_OLD DISPLAY=$display memory "Xvfb, old")
fi

# With INSTRUCTIONS=1: the instructions each one runs to its first paint offscreen (callgrind),
# a figure that a loaded machine does not move.
if [ "${INSTRUCTIONS:-}" = 1 ]; then
    instructions() { # PATH
        (cd "$work" && QT_QPA_PLATFORM=offscreen LD_PRELOAD=$QUIZ_BENCH_PRELOAD valgrind --tool=callgrind \
            --callgrind-out-file="$work/cg.out" "$1" >/dev/null 2>&1)
        callgrind_annotate "$work/cg.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1 }'
    }
    reference_ir=$(instructions "$QUIZ_BENCH_REFERENCE")
    for who in program ${QUIZ_BENCH_OLD:+old}; do
        path=$QUIZ_BENCH_PROGRAM
        [ "$who" = old ] && path=$QUIZ_BENCH_OLD
        awk -v w="$who" -v p="$(instructions "$path")" -v r="$reference_ir" 'BEGIN {
            printf "instructions to the first paint (offscreen): %s %.1f M, reference %.1f M, ratio %.3f\n", w, p / 1e6, r / 1e6, p / r }'
    done
fi
