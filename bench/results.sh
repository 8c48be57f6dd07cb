#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The teacher's commands (quiz-results list, export --csv, export --csv --answers, report) on
# 1,000, 10,000 and 100,000 attempts of 20 questions, from a local SQLite database and from a
# throwaway PostgreSQL server: wall time and peak memory (/usr/bin/time), each against a bare
# client reading the same rows in the same run (sqlite3 and psql with the same SELECT), as the
# median of the ratios of paired, interleaved runs. The cost per 1,000 attempts shows how each
# command grows.
#
#   results.sh [--million] [--no-server] [--report]
#     --million    also the report (and list) over 1,000,000 local attempts (about 4 GB free)
#     --report     only the report
#   TOOL=path      measure another quiz-results (an older build, for the old figures)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-build}
million=false
server=true
only_report=false
for arg in "$@"; do
    case "$arg" in
    --million) million=true ;;
    --no-server) server=false ;;
    --report) only_report=true ;;
    *) echo "usage: results.sh [--million] [--no-server] [--report]" >&2; exit 2 ;;
    esac
done
if [ -z "${TOOL:-}" ]; then
    cmake --build "$build" --target quiz-results >/dev/null
    TOOL="$root/$build/quiz-results"
fi
runs=${RUNS:-3}
work=$(mktemp -d "${QUIZ_BENCH_DIR:-/tmp}/quiz-results-bench.XXXXXX")
pgstate=$work/pg.state
cleanup() {
    [ -f "$pgstate" ] && bash "$root/tests/support/pg-test-server.sh" stop "$pgstate" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
export LC_ALL=C.UTF-8 TZ=UTC
printf '[results]\nstore=sqlite\n' >quiz.ini

# The attempts as CSV for the server (attempts.csv, answers.csv) or straight into a SQLite file
# with the local store's schema (version 1), made in one transaction.
generate() { # count sqlite-file|-
    python3 - "$@" <<'EOF'
import csv, hashlib, random, sqlite3, sys, uuid
from datetime import datetime, timedelta, timezone
count, target = int(sys.argv[1]), sys.argv[2]
rnd = random.Random(7)
hashes = [hashlib.sha256(b"question %d" % k).hexdigest() for k in range(1, 21)]
start = datetime(2024, 9, 2, 8, 0, tzinfo=timezone.utc)
def iso(t): return t.strftime("%Y-%m-%dT%H:%M:%S.000Z")
def rows():
    for i in range(count):
        aid = str(uuid.UUID(int=rnd.getrandbits(128), version=4))
        t = start + timedelta(seconds=37 * i)
        ability = rnd.randrange(100)
        answers, right = [], 0
        for k in range(1, 21):
            ra = 1 + k % 5
            a = ra if rnd.randrange(100) < (ability + k) % 100 else 1 + rnd.randrange(5)
            right += a == ra
            answers.append((aid, k, k, hashes[k - 1], "Вопрос номер %d: сколько будет %d + 1?" % (k, k), ra, a, int(a == ra)))
        mark = max(2, (5 * right + 10) // 20)
        attempt = (aid, "pupil%d" % (i % 300), "Ученик номер %d" % (i % 300), "room12-pc%d" % (i % 25),
                   None, None, iso(t), iso(t + timedelta(seconds=900)), "/srv/tests/history",
                   hashlib.sha256(aid.encode()).hexdigest(), 20, right, mark, 1)
        yield attempt, answers
if target == "-":
    with open("attempts.csv", "w", newline="") as fa, open("answers.csv", "w", newline="") as fn:
        wa, wn = csv.writer(fa), csv.writer(fn)
        for attempt, answers in rows():
            wa.writerow(["" if v is None else ("t" if j == 13 else v) for j, v in enumerate(attempt)])
            wn.writerows([r[:7] + ("t" if r[7] else "f",) for r in answers])
    sys.exit()
db = sqlite3.connect(target)
db.executescript("""
CREATE TABLE attempts (id TEXT PRIMARY KEY, state TEXT NOT NULL CHECK (state IN ('kept', 'pending')),
 login TEXT NOT NULL, full_name TEXT NOT NULL, host TEXT NOT NULL, pupil_name TEXT, pupil_class TEXT,
 started_at TEXT NOT NULL, ended_at TEXT NOT NULL, questions_folder TEXT NOT NULL, fingerprint TEXT NOT NULL,
 asked INTEGER NOT NULL, right_count INTEGER NOT NULL, mark INTEGER, finished INTEGER NOT NULL);
CREATE INDEX attempts_by_state ON attempts (state, started_at);
CREATE TABLE answers (attempt_id TEXT NOT NULL REFERENCES attempts (id) ON DELETE CASCADE,
 seq INTEGER NOT NULL, record_no INTEGER NOT NULL, record_hash TEXT NOT NULL, first_line TEXT NOT NULL,
 right_answer INTEGER NOT NULL, answer INTEGER, is_right INTEGER NOT NULL,
 PRIMARY KEY (attempt_id, seq)) WITHOUT ROWID;
CREATE TABLE failures (at TEXT NOT NULL, message TEXT NOT NULL);
PRAGMA user_version = 1;
""")
with db:
    for attempt, answers in rows():
        db.execute("INSERT INTO attempts VALUES (?, 'kept', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", attempt)
        db.executemany("INSERT INTO answers VALUES (?, ?, ?, ?, ?, ?, ?, ?)", answers)
db.close()
EOF
}

# Runs a command, output to out.txt; sets seconds (from the clock: time's own are in 10 ms
# steps) and mib (peak resident memory).
measure() {
    local begin end
    begin=$(date +%s%N)
    if ! /usr/bin/time -f "%M" -o time.txt "$@" >out.txt 2>err.txt; then
        echo "failed: $*" >&2
        tail -3 err.txt >&2
        exit 1
    fi
    end=$(date +%s%N)
    seconds=$(echo "($end - $begin) / 1000000000" | bc -l)
    mib=$(echo "$(tail -1 time.txt) / 1024" | bc -l)
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-40s %9s %9s %9s %10s %9s %12s\n' "command" "attempts" "seconds" "peak MiB" "anchor s" "ratio" "ms/1k att."
# label count anchor-command... -- tool-arguments...
compare() {
    local label=$1 count=$2
    shift 2
    local anchor=()
    while [ "$1" != "--" ]; do anchor+=("$1"); shift; done
    shift
    local times=() anchors=() ratios=() peaks=()
    for ((r = 0; r < runs; r++)); do
        measure "${anchor[@]}"
        local a=$seconds
        measure "$TOOL" "$@"
        times+=("$seconds"); anchors+=("$a"); peaks+=("$mib")
        ratios+=("$(echo "$seconds / $a" | bc -l)")
    done
    local t a ratio peak
    t=$(printf '%s\n' "${times[@]}" | median)
    a=$(printf '%s\n' "${anchors[@]}" | median)
    ratio=$(printf '%s\n' "${ratios[@]}" | median)
    peak=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
    printf '%-40s %9d %9.2f %9.1f %10.2f %8.2fx %12.2f\n' "$label" "$count" "$t" "$peak" "$a" "$ratio" \
        "$(echo "$t * 1000000 / $count" | bc -l)"
}

attempt_columns="id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder, fingerprint, asked, right_count, mark, finished"
answer_columns="attempt_id, seq, record_no, record_hash, first_line, right_answer, coalesce(answer, 0), is_right"
local_attempts="SELECT $attempt_columns FROM attempts WHERE state IN ('kept', 'pending') ORDER BY started_at, state = 'pending', id"
local_answers="SELECT $answer_columns FROM answers"

local_run() { # count
    local count=$1 db=$work/results-$1.sqlite
    generate "$count" "$db"
    local src=(--settings quiz.ini --database "$db")
    $only_report || {
    compare "list (local)" "$count" sqlite3 -separator ' ' "$db" "$local_attempts" -- list "${src[@]}"
    compare "export --csv (local)" "$count" sqlite3 -csv "$db" "$local_attempts" -- export --csv "${src[@]}"
    # Every answer row as well: the anchor reads both tables.
    compare "export --csv --answers (local)" "$count" \
        sqlite3 -csv "$db" "$local_attempts" "$local_answers" -- export --csv --answers "${src[@]}"
    }
    compare "report (local)" "$count" \
        sqlite3 -csv "$db" "$local_attempts" "$local_answers" -- report -o "$work/r.html" "${src[@]}"
    rm -f "$db"
}

for count in 1000 10000 100000; do
    local_run "$count"
done

if $server; then
    bash "$root/tests/support/pg-test-server.sh" start "$pgstate" >/dev/null
    # shellcheck disable=SC1090
    . "$pgstate"
    psql=$bindir/psql
    admin_psql() { (cd / && runuser -u postgres -- "$psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/data" -p "$port" -U quizadmin -d quiz "$@"); }
    server_attempts="SELECT id::text, login, full_name, host, pupil_name, pupil_class, to_char(started_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), to_char(ended_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), questions_folder, fingerprint, asked, right_count, mark, finished FROM quiz.attempts ORDER BY started_at, id"
    server_answers="SELECT attempt_id::text, seq, record_no, record_hash, first_line, right_answer, coalesce(answer, 0), is_right FROM quiz.answers"
    for count in 1000 10000 100000; do
        generate "$count" -
        admin_psql -c 'TRUNCATE quiz.answers, quiz.attempts' \
            -c "\\copy quiz.attempts (id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder, fingerprint, asked, right_count, mark, finished) FROM STDIN (FORMAT csv)" <attempts.csv
        admin_psql -c "\\copy quiz.answers (attempt_id, seq, record_no, record_hash, first_line, right_answer, answer, is_right) FROM STDIN (FORMAT csv)" <answers.csv
        admin_psql -c 'VACUUM ANALYZE'
        rm -f attempts.csv answers.csv
        src=(--settings quiz.ini --server "$teacher")
        $only_report || {
        compare "list (server)" "$count" psql -X -A -q -d "$teacher" -c "$server_attempts" -- list "${src[@]}"
        compare "export --csv (server)" "$count" psql -X -A -q --csv -d "$teacher" -c "$server_attempts" -- \
            export --csv "${src[@]}"
        compare "export --csv --answers (server)" "$count" \
            psql -X -A -q --csv -d "$teacher" -c "$server_attempts" -c "$server_answers" -- \
            export --csv --answers "${src[@]}"
        }
        compare "report (server)" "$count" psql -X -A -q --csv -d "$teacher" -c "$server_attempts" -c "$server_answers" -- \
            report -o "$work/r.html" "${src[@]}"
    done
fi

if $million; then
    runs=1
    db=$work/results-1000000.sqlite
    generate 1000000 "$db"
    src=(--settings quiz.ini --database "$db")
    $only_report || compare "list (local)" 1000000 sqlite3 -separator ' ' "$db" "$local_attempts" -- list "${src[@]}"
    compare "report (local)" 1000000 sqlite3 -csv "$db" "$local_attempts" "$local_answers" -- \
        report -o "$work/r.html" "${src[@]}"
fi
