#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The text commands on large inputs, whole-process: time and peak memory (/usr/bin/time) of
# import, check and export for texts of about 10 MB, 100 MB and 1 GB (the largest in
# windows-1251, past the 512 MiB that decoding a whole file at once could not take), then the
# times for 1,000,000 questions. Peak memory should be the same whatever the size.
# Needs about 10 GB free in $QUIZ_BENCH_DIR (default /tmp/quiz-bench), which it removes after.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target quiz-questions >/dev/null
tool="$PWD/$build/quiz-questions"
work=${QUIZ_BENCH_DIR:-/tmp/quiz-bench}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

# A text of $1 questions in encoding $2, written to $3.
generate() {
    python3 - "$@" <<'EOF'
import sys
count, encoding, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(name, "w", encoding=encoding, newline="\n") as f:
    for i in range(count):
        f.write(f"Вопрос номер {i}: сколько будет {i} + 1?\nВыберите один ответ.\n"
                f"A) {i}\nB) {i + 1}\nC) ноль\nD) не знаю\nANSWER: B\n\n")
EOF
}

# Runs the command with its label; prints seconds and peak memory.
measure() {
    local label=$1
    shift
    if ! /usr/bin/time -f "%e %M" -o time.txt "$@" >out.txt 2>err.txt; then
        echo "$label: failed" >&2
        tail -3 err.txt >&2
        return 1
    fi
    read -r seconds kilobytes <time.txt
    printf '%-44s %7.2f s %7.1f MB peak\n' "$label" "$seconds" "$(echo "$kilobytes / 1024" | bc -l)"
}

for size in 10 100 1000; do
    count=$((size * 1000000 / 167))
    encoding=utf-8
    [ "$size" = 1000 ] && count=$((size * 1000000 / 105)) && encoding=cp1251
    generate "$count" "$encoding" text.txt
    bytes=$(stat -c %s text.txt)
    label="$((bytes / 1000000)) MB of $encoding ($count questions)"
    measure "import $label" "$tool" import text.txt -o questions.rec --allow-many
    grep -q "Записано вопросов: $count " out.txt || { echo "import wrote the wrong count" >&2; exit 1; }
    rec=$(($(stat -c %s questions.rec) / 1000000))
    # More questions than the quiz counts: check says so, with exit code 1.
    measure "check its $rec MB questions file" bash -c '"$0" check "$1"; [ $? -le 1 ]' "$tool" questions.rec
    measure "export its $rec MB questions file" "$tool" export questions.rec -o back.txt
    rm -f text.txt questions.rec back.txt
done

echo
generate 1000000 utf-8 million.txt
for run in 1 2 3; do
    rm -f million.rec
    measure "import 1,000,000 questions (new file) #$run" "$tool" import million.txt -o million.rec --allow-many
done
# The native export and the Aiken one in interleaved pairs, and their ratio.
for run in 1 2 3; do
    measure "export 1,000,000 questions (new file) #$run" "$tool" export million.rec -o million-back.txt
    native=$seconds
    rm -f million-back.txt
    measure "export --aiken 1,000,000 questions #$run" "$tool" export million.rec --aiken -o million-aiken.txt
    rm -f million-aiken.txt
    printf '%-44s %7.2fx\n' "  Aiken against native #$run" "$(echo "$seconds / $native" | bc -l)"
done
