#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzes with libFuzzer for a while (default 60 s a target): the questions text readers and
# writers (target "text"), the judge's message reader ("judge"), or both ("all", the default).
# Extra arguments go to libFuzzer (e.g. -runs=10000000). With "all" each target runs even when
# the one before failed; the exit status is non-zero when any did.
# Builds in a folder of its own outside the sources ($QUIZ_FUZZ_DIR, else /tmp/velt-quiz-fuzz),
# with clang and the address and undefined-behaviour sanitizers; not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
which=${2:-all}
shift $(($# < 2 ? $# : 2))
out=${QUIZ_FUZZ_DIR:-/tmp/velt-quiz-fuzz}
case "$which" in
text | judge | all) ;;
*)
    echo "error: the target is text, judge or all, not \"$which\"" >&2
    exit 2
    ;;
esac
for p in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        echo "error: fuzzing needs the Debian packages clang and libclang-rt-14-dev" >&2
        exit 1
    fi
done
cmake -S . -B "$out/build" -DCMAKE_CXX_COMPILER=clang++ -DQUIZ_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
failed=()

if [ "$which" != judge ]; then
    cmake --build "$out/build" --target text_fuzz -j2 >/dev/null
    mkdir -p "$out/corpus"
    cp examples/questions.txt fuzz/corpus/* "$out/corpus/"
    # The seeds in the other encodings the import detects.
    iconv -c -f UTF-8 -t WINDOWS-1251 examples/questions.txt >"$out/corpus/cp1251.txt"
    iconv -c -f UTF-8 -t KOI8-R examples/questions.txt >"$out/corpus/koi8.txt"
    iconv -c -f UTF-8 -t CP866 examples/questions.txt >"$out/corpus/cp866.txt"
    { printf '\xff\xfe'; iconv -c -f UTF-8 -t UTF-16LE examples/questions.txt; } >"$out/corpus/utf16.txt"
    "$out/build/text_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$out/" "$@" "$out/corpus" || failed+=(text)
fi

if [ "$which" != text ]; then
    cmake --build "$out/build" --target judge_fuzz -j2 >/dev/null
    seeds="$out/judge-corpus"
    mkdir -p "$seeds"
    # A window's session (open, name, next, answer, close) and the judge's replies, one frame each
    # after a first byte that picks the piece size.
    printf '\x03\x00\x00\x00\x02\x02\x01\x00\x00\x00\x0a\x02\x05\x04\xd0\x90\xd0\xbd\x02\x37\x42\x00\x00\x00\x04\x02\x02\x00\x00\x00\x00\x00\x05\x02\x03\x00\x01\x02\x00\x00\x00\x04\x02\x02\x00\x01\x00\x00\x00\x02\x02\x06\x00\x00\x00\x02\x02\x04' \
        >"$seeds/window"
    printf '\xff\x00\x00\x00\x04\x02\x81\x00\x00\x00\x00\x00\x19\x02\x82\x00\x01\x00\x00\x00\x00\x75\x30\x03\x61\x62\x63\x00\x00\x00\x02\x6f\x6b\x01\x79\x00\x00\x00\x00\x00\x00\x0c\x02\x83\x01\x02\x00\x01\x00\x01\x00\x00\x75\x30\x00\x00\x00\x08\x02\x84\x00\x01\x00\x01\x05\x01\x00\x00\x00\x06\x02\x85\x00\x02\x6f\x6b\x00\x00\x00\x03\x02\x86\x04\x00\x00\x00\x07\x02\x87\xff\xff\xff\xff\x01' \
        >"$seeds/judge"
    # Lengths the reader must refuse: none, one past the limit, the largest.
    printf '\x00\0\0\0\0' >"$seeds/empty"
    printf '\x00\0\0\x40\x00' >"$seeds/huge"
    printf '\x00\xff\xff\xff\xff' >"$seeds/largest"
    "$out/build/judge_fuzz" -max_total_time="$seconds" -max_len=20000 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$out/judge-" "$@" "$seeds" || failed+=(judge)
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "error: failed: ${failed[*]} (the input is in $out)" >&2
    exit 1
fi
