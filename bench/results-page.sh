#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Results page over COUNT attempts (default 100,000) of 20 questions, offscreen: the store is
# made once on a memory file system (each attempt is its own synced transaction) and kept in
# $RESULTS_PAGE_STORE between runs; peak memory from /usr/bin/time.
# Usage: bench/results-page.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
count=${1:-100000}
cmake --build "$build" --target results_page_bench >/dev/null
store=${RESULTS_PAGE_STORE:-/dev/shm/results-page-bench-$count.sqlite}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work XDG_CONFIG_HOME=$work/config
chmod 700 "$work"
/usr/bin/time -f "peak memory %M KiB" "$build/bench/results_page_bench" "$store" "$count"
