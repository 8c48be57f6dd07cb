#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
# One layout for all C++ sources: a file that strays from .clang-format fails the run.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    # Every include points down the layers.
    python3 tests/support/check-layers.py
fi
build=${BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B "$build" -DQUIZ_WERROR=$werror >/dev/null
cmake --build "$build" -j"$(nproc)"
# The tests, twice: as on a computer with the package's settings file and shared folder, and as
# on one without; each run must leave those exactly as it found them.
bash tests/support/hermetic-run.sh "$build" -j"$(nproc)"
bash scripts/package-test.sh
