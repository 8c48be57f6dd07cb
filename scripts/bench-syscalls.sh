#!/usr/bin/env bash
# Counts the system requests of reading 100,000 records through the slot (one benchmark pass).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target slot_bench >/dev/null
out=$(mktemp)
strace -f -c -e trace=read,lseek,fstat,newfstatat,statx -o "$out" \
    "$build/bench/slot_bench" --benchmark_min_time=0 --benchmark_repetitions=1 >/dev/null 2>&1
cat "$out"
awk '$NF=="read"||$NF=="lseek"||$NF=="fstat"||$NF=="newfstatat"||$NF=="statx" {
        n[$NF]=$4 }
     END { for (k in n) printf "%-10s %.2f per record\n", k, n[k]/100000 }' "$out"
rm -f "$out"
