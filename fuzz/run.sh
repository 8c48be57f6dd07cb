#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes the questions text readers and writers with libFuzzer for a while (default 60 s).
# Builds in a folder of its own outside the sources ($QUIZ_FUZZ_DIR, else /tmp/velt-quiz-fuzz),
# with clang and the address and undefined-behaviour sanitizers; not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=${QUIZ_FUZZ_DIR:-/tmp/velt-quiz-fuzz}
for p in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        echo "error: fuzzing needs the Debian packages clang and libclang-rt-14-dev" >&2
        exit 1
    fi
done
cmake -S . -B "$out/build" -DCMAKE_CXX_COMPILER=clang++ -DQUIZ_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/build" --target text_fuzz -j2 >/dev/null
mkdir -p "$out/corpus"
cp examples/questions.txt fuzz/corpus/* "$out/corpus/"
# The seeds in the other encodings the import detects.
iconv -c -f UTF-8 -t WINDOWS-1251 examples/questions.txt >"$out/corpus/cp1251.txt"
iconv -c -f UTF-8 -t KOI8-R examples/questions.txt >"$out/corpus/koi8.txt"
iconv -c -f UTF-8 -t CP866 examples/questions.txt >"$out/corpus/cp866.txt"
{ printf '\xff\xfe'; iconv -c -f UTF-8 -t UTF-16LE examples/questions.txt; } >"$out/corpus/utf16.txt"
"$out/build/text_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/" "$out/corpus"
