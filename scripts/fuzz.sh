#!/usr/bin/env bash
# Fuzzes the questions text reader and writer with libFuzzer for a while (default 60 s).
# Needs clang and libclang-rt-14-dev; not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build-fuzz
mkdir -p "$out/corpus"
cp examples/questions.txt "$out/corpus/"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC -I. $(pkg-config --cflags Qt6Core) \
    fuzz/TextFuzz.cpp questions/QuestionText.cpp questions/QuestionRec.cpp runtime/CodePage.cpp \
    $(pkg-config --libs Qt6Core) -o "$out/text_fuzz"
"$out/text_fuzz" -max_total_time="$seconds" -max_len=4096 "$out/corpus"
