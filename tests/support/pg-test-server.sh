#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A throwaway PostgreSQL server for the results tests: made in a temporary folder, on a free
# local port, run by an unprivileged user (the tests run as root; initdb refuses root), with
# the shipped sql/ loaded and two login roles, pupil1 (quiz_pupil) and teacher1 (quiz_teacher),
# whose passwords are in a libpq password file. The server can be set to speak Russian
# (messages_locale in STATE), from a locale made for it alone.
#
#   pg-test-server.sh start STATE    make and start it; STATE gets the connection strings
#   pg-test-server.sh stop STATE     stop it and remove everything
#   pg-test-server.sh pause STATE    stop it, keeping its data (a server gone mid-run)
#   pg-test-server.sh resume STATE   start it again on the same port
#   pg-test-server.sh sql STATE [DB] run the SQL on standard input as the administrator, in the
#                                    database quiz or DB; rows come out unaligned, one a line
#   pg-test-server.sh pids STATE     the server's processes, the postmaster first
set -euo pipefail

command=${1:?usage: pg-test-server.sh start|stop|pause|resume|sql|pids STATE}
state=${2:?usage: pg-test-server.sh start|stop|pause|resume|sql|pids STATE}
root=$(cd "$(dirname "$0")/../.." && pwd)

bindir=${PG_BINDIR:-}
if [ -z "$bindir" ]; then
    for d in /usr/lib/postgresql/*/bin; do
        [ -x "$d/initdb" ] && bindir=$d
    done
fi
[ -x "${bindir:-}/initdb" ] || { echo "pg-test-server: no PostgreSQL server (Debian package postgresql)" >&2; exit 1; }

# Commands of the server's own user.
if [ "$(id -u)" -eq 0 ]; then
    # From "/": the checkout may lie below a folder that only its owner can enter.
    as_server() { (cd / && runuser -u postgres -- "$@"); }
else
    as_server() { "$@"; }
fi

read_state() {
    [ -f "$state" ] || { echo "pg-test-server: no state file $state" >&2; exit 1; }
    # shellcheck disable=SC1090
    . "$state"
}

case "$command" in
start)
    if [ -f "$state" ]; then
        # A run stopped before its clean-up left a server behind.
        "$0" stop "$state" || true
    fi
    dir=$(mktemp -d /tmp/quiz-pg.XXXXXX)
    # Whatever fails from here on leaves no server and no folder behind.
    trap 'as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
    chmod 755 "$dir"
    mkdir -m 700 "$dir/data"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir" "$dir/data"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    pwfile=$dir/pwfile
    echo "bootstrap-$$-$RANDOM" >"$pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$pwfile"
    as_server "$bindir/initdb" -D "$dir/data" -U quizadmin --auth-local=peer --auth-host=scram-sha-256 \
        --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir/data'
fsync = off
CONF
    # Peer authentication maps the server's own user to the administrator role.
    echo "quiz $(id -un postgres 2>/dev/null || id -un) quizadmin" >"$dir/data/pg_ident.conf"
    sed -i 's/peer$/peer map=quiz/' "$dir/data/pg_hba.conf"
    # A locale of the server's own, so that a test can have it speak another language
    # (lc_messages) than the C locale's English: the computer itself may have none generated.
    mkdir "$dir/locale"
    localedef -i ru_RU -f UTF-8 "$dir/locale/ru_RU.UTF-8" >/dev/null 2>&1 || true
    messages_locale=
    [ -d "$dir/locale/ru_RU.UTF-8" ] && messages_locale=ru_RU.UTF-8
    as_server env LOCPATH="$dir/locale" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null ||
        { cat "$dir/server.log" >&2; exit 1; }
    psql=$bindir/psql
    [ -x "$psql" ] || psql=psql
    psql_admin() { as_server "$psql" -X -q -v ON_ERROR_STOP=1 -h "$dir/data" -p "$port" -U quizadmin "$@"; }
    psql_admin -d postgres -c 'CREATE DATABASE quiz'
    # On standard input, read by this script: the server's user may not reach the checkout.
    psql_admin -d quiz -f - <"$root/sql/schema.sql"
    psql_admin -d quiz -f - <"$root/sql/roles.sql"
    pupil_pw="p-$RANDOM$RANDOM"
    teacher_pw="t-$RANDOM$RANDOM"
    judge_pw="j-$RANDOM$RANDOM"
    psql_admin -d quiz -c "CREATE ROLE pupil1 LOGIN PASSWORD '$pupil_pw' IN ROLE quiz_pupil" \
        -c "CREATE ROLE teacher1 LOGIN PASSWORD '$teacher_pw' IN ROLE quiz_teacher" \
        -c "CREATE ROLE judge1 LOGIN PASSWORD '$judge_pw' IN ROLE quiz_judge"
    passfile=$dir/pgpass
    printf '127.0.0.1:%s:quiz:pupil1:%s\n127.0.0.1:%s:quiz:teacher1:%s\n127.0.0.1:%s:quiz:judge1:%s\n' \
        "$port" "$pupil_pw" "$port" "$teacher_pw" "$port" "$judge_pw" >"$passfile"
    chmod 600 "$passfile"
    cat >"$state" <<STATE
dir='$dir'
port=$port
bindir='$bindir'
pupil='host=127.0.0.1 port=$port dbname=quiz user=pupil1 passfile=$passfile'
teacher='host=127.0.0.1 port=$port dbname=quiz user=teacher1 passfile=$passfile'
judge='host=127.0.0.1 port=$port dbname=quiz user=judge1 passfile=$passfile'
admin='host=$dir/data port=$port dbname=quiz user=quizadmin'
messages_locale='$messages_locale'
STATE
    trap - EXIT
    echo "pg-test-server: running on 127.0.0.1:$port in $dir"
    ;;
stop)
    [ -f "$state" ] || exit 0
    read_state
    if [ -d "$dir/data" ]; then
        as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    rm -f "$state"
    ;;
pause)
    read_state
    as_server "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null
    ;;
resume)
    read_state
    as_server env LOCPATH="$dir/locale" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
    ;;
sql)
    read_state
    psql=$bindir/psql
    [ -x "$psql" ] || psql=psql
    as_server "$psql" -X -q -A -t -v ON_ERROR_STOP=1 -h "$dir/data" -p "$port" -U quizadmin -d "${3:-quiz}" -f -
    ;;
pids)
    read_state
    main=$(head -n 1 "$dir/data/postmaster.pid")
    echo "$main"
    pgrep -P "$main" || true
    ;;
*)
    echo "usage: pg-test-server.sh start|stop|pause|resume|sql|pids STATE" >&2
    exit 2
    ;;
esac
