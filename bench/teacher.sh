#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The teacher's workspace over a test of 65,535 questions (texts of typical length, windows-1251):
# the time from starting the process to its window's first paint (a preloaded library ends it
# there) and its peak memory, offscreen.  Usage: bench/teacher.sh [RUNS]   (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${1:-9}
cmake --build "$build" --target quiz-teacher quit_at_first_paint >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
mkdir -m 700 "$XDG_RUNTIME_DIR"
python3 - "$work/tovi.rec" <<'PY'
import random, sys
random.seed(1)
words = "город река столица число планета сколько будет какой слово ответ вопрос школа урок книга".split()
def field(n):
    text = " ".join(random.choice(words) for _ in range(n))[:70].encode("cp1251")
    return bytes([len(text)]) + text + bytes(70 - len(text))
with open(sys.argv[1], "wb") as f:
    for i in range(65535):
        f.write(field(7) + field(3) + field(0) + field(0) + b"".join(field(2) for _ in range(5)) + bytes([1 + i % 5]))
PY
preload=$PWD/$build/bench/libquit_at_first_paint.so
program=$PWD/$build/quiz-teacher
python3 - "$runs" "$program" "$preload" "$work/tovi.rec" <<'PY'
import os, statistics, subprocess, sys, time
runs, program, preload, test = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
env = dict(os.environ, LD_PRELOAD=preload)
times, peaks = [], []
for _ in range(runs):
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%M", program, test], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    times.append((time.perf_counter() - start) * 1000)
    if done.returncode != 0:
        sys.exit(f"quiz-teacher ended with {done.returncode}: {done.stderr}")
    peaks.append(int(done.stderr.strip().splitlines()[-1]) / 1024)
print(f"65,535 questions to first paint: median {statistics.median(times):.0f} ms "
      f"(min {min(times):.0f}, max {max(times):.0f}); peak memory {statistics.median(peaks):.1f} MiB")
PY
