#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The outbox's send against pgbench doing the same inserts, with 1, 30 and 100 senders, each
# sending 1,000 attempts of 25 questions from its own local store on disk. pgbench runs as many
# clients, each a transaction per attempt of the same two prepared statements (the attempt, and
# its answers as arrays). A private test server (tests/support/pg-test-server.sh); the tables
# are emptied and analysed before each run; runs are interleaved, and the ratio is taken per
# round.
#   bench/send.sh [ROUNDS]        (default 3; medians printed; SENDERS="1 30" for fewer)
# OLD_SEND_BENCH=path runs another build's send_bench beside it, for before-and-after figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
rounds=${1:-3}
cmake --build "$build" --target send_bench >/dev/null
bench="$PWD/$build/bench/send_bench"
old=${OLD_SEND_BENCH:-}
work=$(mktemp -d "$PWD/$build/send-bench.XXXXXX")
state=$work/server.state
trap 'bash tests/support/pg-test-server.sh stop "$state" >/dev/null 2>&1 || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
bash tests/support/pg-test-server.sh start "$state" >/dev/null
# 100 clients and the administrator's.
echo 'ALTER SYSTEM SET max_connections = 120;' | bash tests/support/pg-test-server.sh sql "$state"
bash tests/support/pg-test-server.sh pause "$state"
bash tests/support/pg-test-server.sh resume "$state"
# shellcheck disable=SC1090
. "$state"
pgbench=$bindir/pgbench
"$bench" prepare "$work/template.sqlite" 1000
[ -z "$old" ] || "$old" prepare "$work/template-old.sqlite" 1000

cat >"$work/attempt.sql" <<'SQL'
\set k random(1, 1000000000000000)
BEGIN;
INSERT INTO quiz.attempts (id, login, full_name, host, pupil_name, pupil_class, started_at, ended_at, questions_folder, fingerprint, asked, right_count, mark, finished) VALUES (md5(:client_id::text || '-' || :k::text)::uuid, 'pupil' || (:k::bigint % 30), 'Ученик ' || (:k::bigint % 30), 'room12-pc' || (:k::bigint % 30), NULL, NULL, '2025-03-10T08:00:00.000Z', '2025-03-10T08:10:00.000Z', '/srv/tests/history', 'a12871fee210fb8619291eaea194581cbd2531e4b23759d225f6806923f63222', 25, 12, 2, true) ON CONFLICT DO NOTHING;
INSERT INTO quiz.answers (attempt_id, seq, record_no, record_hash, first_line, right_answer, answer, is_right) SELECT md5(:client_id::text || '-' || :k::text)::uuid, * FROM unnest('{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25}'::int[], '{11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35}'::int[], array_fill('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'::text, ARRAY[25]), array_fill('Вопрос 12: в каком году основан город?'::text, ARRAY[25]), array_fill(2, ARRAY[25]), array_fill(3, ARRAY[25]), '{t,t,t,t,t,t,t,t,t,t,t,t,f,f,f,f,f,f,f,f,f,f,f,f,f}'::bool[]) ON CONFLICT DO NOTHING;
COMMIT;
SQL

# Emptied and analysed, as a school's tables are after a clean-up once autovacuum has been by:
# before every run alike, rather than whenever autovacuum happens to come (it did, now and then,
# between the emptying and the run).
empty() { echo 'TRUNCATE quiz.answers, quiz.attempts; ANALYZE quiz.answers, quiz.attempts;' |
    bash tests/support/pg-test-server.sh sql "$state"; }

pgbench_rate() {
    empty
    # pgbench reads the pupil's password from the same password file, and runs with the
    # sender's session settings: no plan that reads a whole table for a lookup by key.
    PGOPTIONS='-c enable_seqscan=off' PGPASSFILE=${pupil##*passfile=} "$pgbench" -n -M prepared \
        -h 127.0.0.1 -p "$port" -U pupil1 -c "$1" -j "$(($1 < 6 ? $1 : 6))" -t 1000 \
        -f "$work/attempt.sql" quiz >"$work/pgbench.log" 2>&1 ||
        { echo "send.sh: pgbench failed:" >&2; head -5 "$work/pgbench.log" >&2; exit 1; }
    sed -n 's/^tps = \([0-9.]*\) (without.*/\1/p' "$work/pgbench.log" | cut -d. -f1
}

sender_rate() {
    empty
    "$1" send "$3" "$2" "$pupil" "$work/senders"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-8s %12s %12s %8s' senders pgbench outbox ratio
[ -n "$old" ] && printf ' %12s %8s' "old outbox" ratio
echo
for senders in ${SENDERS:-1 30 100}; do
    : >"$work/base" >"$work/new" >"$work/ratio" >"$work/old" >"$work/oldratio"
    for _ in $(seq "$rounds"); do
        base=$(pgbench_rate "$senders")
        new=$(sender_rate "$bench" "$senders" "$work/template.sqlite")
        echo "$base" >>"$work/base"
        echo "$new" >>"$work/new"
        echo "$new / $base" | bc -l >>"$work/ratio"
        if [ -n "$old" ]; then
            was=$(sender_rate "$old" "$senders" "$work/template-old.sqlite")
            echo "$was" >>"$work/old"
            echo "$was / $base" | bc -l >>"$work/oldratio"
        fi
    done
    printf '%-8s %12s %12s %8.2f' "$senders" "$(median <"$work/base")" "$(median <"$work/new")" \
        "$(median <"$work/ratio")"
    [ -n "$old" ] && printf ' %12s %8.2f' "$(median <"$work/old")" "$(median <"$work/oldratio")"
    echo
done
