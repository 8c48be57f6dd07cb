#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package under a real systemd: a Debian 12 root (debootstrap, cached between runs) booted
# with systemd-nspawn, the package installed there with apt, and the judge driven as a school
# meets it: the socket listening before anyone comes, a pupil's whole attempt started through
# socket activation and recorded, the service alive under its hardening with every filtered
# system call made fatal, a crash restarted by systemd with the running attempt going on at the
# next question, and systemd-analyze security as systemd itself rates the running unit.
#
#   bash scripts/systemd-container-test.sh PATH/velt-quiz_VERSION_ARCH.deb
#
# Exit 0 when every check passed, 77 when this machine cannot run it (the reason printed), else 1.
# The host is left as it was: nothing is installed on it and its /etc/systemd is not touched; the
# container is a copy of the cached root and is always shut down and removed.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
started=$SECONDS

say() { echo "systemd-container: $*"; }
skip() {
    echo "systemd-container: SKIPPED: $*"
    exit 77
}
fail() {
    echo "systemd-container: FAIL: $*" >&2
    exit 1
}

deb=${1:-}
[ -n "$deb" ] && [ -f "$deb" ] || fail "usage: $0 PATH/velt-quiz_*.deb"
deb=$(realpath "$deb")
[ "$(id -u)" -eq 0 ] || skip "needs root (debootstrap, systemd-nspawn)"
for tool in debootstrap:debootstrap systemd-nspawn:systemd-container nsenter:util-linux; do
    command -v "${tool%%:*}" >/dev/null || skip "${tool%%:*} is not installed (Debian package ${tool#*:}; scripts/deps.sh installs it)"
done

cache=${VELT_QUIZ_CONTAINER_CACHE:-/var/cache/velt-quiz-test}
base=$cache/bookworm
archives=$cache/apt-archives # the packages apt fetched, so a later run downloads nothing again

# The Debian archive the host's apt uses (one-line or deb822 sources), else Debian's own.
mirror() {
    local url
    url=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        awk '$1 == "deb" && $0 ~ / bookworm / { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }')
    if [ -z "$url" ]; then
        url=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
            /^$/ { if (uri != "" && suites ~ /(^| )bookworm( |$)/) { print uri; exit } uri = ""; suites = "" }
            /^URIs:/ { uri = $2 } /^Suites:/ { $1 = ""; suites = $0 " " }
            END { if (uri != "" && suites ~ /(^| )bookworm( |$)/) print uri }' | head -1)
    fi
    echo "${url:-http://deb.debian.org/debian}"
}

# 1. The cached root: a minimal Debian 12 with systemd, made once (a half-made one is never used).
if [ ! -e "$base/.velt-quiz-complete" ]; then
    url=$(mirror)
    say "building the Debian 12 root in $base from $url (once; a few minutes)"
    rm -rf "$base" "$base.new"
    mkdir -p "$cache"
    if ! timeout 1200 debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,python3,ca-certificates \
        bookworm "$base.new" "$url" >"$cache/debootstrap.log" 2>&1; then
        tail -5 "$cache/debootstrap.log"
        rm -rf "$base.new"
        skip "debootstrap could not make the root from $url (log: $cache/debootstrap.log)"
    fi
    # No unit of the container's own is needed to reach a shell: a login prompt on the console
    # would only wait.
    ln -sf /dev/null "$base.new/etc/systemd/system/console-getty.service"
    echo velt-quiz-test >"$base.new/etc/hostname"
    : >"$base.new/.velt-quiz-complete"
    mv "$base.new" "$base"
fi
mkdir -p "$archives/partial"

scratch=$(mktemp -d /tmp/velt-quiz-container.XXXXXX)
root=$scratch/root
nspawn=
cleanup() {
    local rc=$?
    if [ -n "$nspawn" ] && kill -0 "$nspawn" 2>/dev/null; then
        # systemd-nspawn shuts the container down in order on SIGTERM; after 30 s it is killed.
        kill -TERM "$nspawn" 2>/dev/null || true
        for _ in $(seq 60); do kill -0 "$nspawn" 2>/dev/null || break; sleep 0.5; done
        kill -KILL "$nspawn" 2>/dev/null || true
        wait "$nspawn" 2>/dev/null || true
    fi
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ] && [ -s "$scratch/console.log" ]; then
        echo "systemd-container: the container's console, last lines:" >&2
        tail -20 "$scratch/console.log" >&2
    fi
    rm -rf "$scratch"
    say "$((SECONDS - started)) s in all"
}
trap cleanup EXIT
# Stopped from outside (a timeout, ^C), it still shuts the container down.
trap 'exit 130' INT TERM

# 2. A copy of the root, booted. Only the package file and the client are copied in, and
# apt's download cache; the host's network is shared so that apt reaches the archive.
say "copying the root and booting it"
booting=$SECONDS
cp -a "$base" "$root"
install -m 0644 "$deb" "$root/root/velt-quiz.deb"
install -m 0755 "$top/tests/support/judge-pupil-client.py" "$root/usr/local/bin/judge-pupil-client"
systemd-nspawn --quiet --boot --register=no --keep-unit --directory="$root" --machine=velt-quiz-test \
    --bind="$archives:/var/cache/apt/archives" --console=passive >"$scratch/console.log" 2>&1 &
nspawn=$!

# The container's init: the child of systemd-nspawn that runs systemd.
leader=
for _ in $(seq 100); do
    kill -0 "$nspawn" 2>/dev/null || break
    for pid in $(ps -o pid= --ppid "$nspawn" 2>/dev/null); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = systemd ] && leader=$pid
    done
    [ -n "$leader" ] && break
    sleep 0.2
done
if [ -z "$leader" ]; then
    tail -5 "$scratch/console.log"
    skip "systemd-nspawn could not boot the container here"
fi
# Runs a command in the container, as root, with a clean environment.
ct() { nsenter --target "$leader" --mount --uts --ipc --net --pid --cgroup -- env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }
state=
for _ in $(seq 120); do
    state=$(ct systemctl is-system-running 2>/dev/null) || true
    case $state in running | degraded) break ;; esac
    sleep 0.5
done
case $state in
    running) ;;
    degraded) say "booted degraded; failed units: $(ct systemctl --failed --plain --no-legend | awk '{ print $1 }' | tr '\n' ' ')" ;;
    *) fail "the container did not finish booting within 60 s (state: ${state:-none})" ;;
esac
say "booted: $(ct systemctl --version | head -1), in $((SECONDS - booting)) s"

# 3. The package, with apt, as an administrator installs it.
say "installing the package with apt"
ct timeout 300 apt-get update -qq >"$scratch/apt.log" 2>&1 || { tail -5 "$scratch/apt.log"; fail "apt-get update in the container"; }
ct env DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -qq --no-install-recommends /root/velt-quiz.deb \
    >>"$scratch/apt.log" 2>&1 || { tail -20 "$scratch/apt.log"; fail "apt-get install velt-quiz.deb in the container"; }
version=$(ct dpkg-query -W -f='${Version}' velt-quiz)
say "velt-quiz $version installed"

# 4. The socket listens and the service waits for the first pupil.
for _ in $(seq 40); do
    [ "$(ct systemctl is-active velt-quiz-judge.socket)" = active ] && break
    sleep 0.25
done
[ "$(ct systemctl is-active velt-quiz-judge.socket)" = active ] || fail "velt-quiz-judge.socket is $(ct systemctl is-active velt-quiz-judge.socket)"
ct test -S /run/velt-quiz/judge.sock || fail "no socket at /run/velt-quiz/judge.sock"
listen=$(ct systemctl show -P Listen velt-quiz-judge.socket)
ct systemctl is-active --quiet velt-quiz-judge.service && fail "the service runs before anyone connected"
say "velt-quiz-judge.socket listening ($listen, mode $(ct stat -c %a /run/velt-quiz/judge.sock)); the service not started"

# 5. The unit as the package ships it, rated by systemd itself.
exposure=$(ct systemd-analyze security velt-quiz-judge.service 2>&1 |
    sed -n 's/.*Overall exposure level for velt-quiz-judge.service: \([0-9.]*\) .*/\1/p')
[ -n "$exposure" ] || fail "systemd-analyze security gave no rating"
awk -v e="$exposure" 'BEGIN { exit !(e <= 1.2) }' || fail "systemd-analyze security rates the service $exposure (1.2 at most)"
say "systemd-analyze security velt-quiz-judge.service: $exposure (1.2 at most)"

# 6. Every system call outside the unit's filter kills the judge from now on, instead of failing
# with EPERM: a call it needs and the filter refuses shows as a dead service, not a quiet error.
ct mkdir -p /etc/systemd/system/velt-quiz-judge.service.d
printf '[Service]\nSystemCallErrorNumber=kill\n' | ct tee /etc/systemd/system/velt-quiz-judge.service.d/50-kill.conf >/dev/null
ct systemctl daemon-reload
# systemd 252 shows "kill" as its number for it, INT_MAX - 1.
case $(ct systemctl show -P SystemCallErrorNumber velt-quiz-judge.service) in kill | 2147483646) ;; *)
    fail "the drop-in did not take: SystemCallErrorNumber=$(ct systemctl show -P SystemCallErrorNumber velt-quiz-judge.service)" ;;
esac

# A class's test (written by a teacher, a member of velt-teachers) and a made-up pupil.
ct useradd --create-home --groups velt-teachers teacher-orlova
ct useradd --create-home pupil-kuznetsova
printf '%s\n' 'Сколько будет 2+2?' 'A) 3' 'B) 4' 'C) 5' 'ANSWER: B' '' \
    'Сколько будет 3+3?' 'A) 6' 'B) 7' 'ANSWER: A' '' \
    'Сколько будет 5+5?' 'A) 9' 'B) 10' 'ANSWER: B' | ct tee /tmp/test.txt >/dev/null
ct chmod 0644 /tmp/test.txt
ct setpriv --reuid teacher-orlova --regid teacher-orlova --init-groups quiz-questions import /tmp/test.txt >/dev/null ||
    fail "the teacher could not import the test"
pupil() { ct setpriv --reuid pupil-kuznetsova --regid pupil-kuznetsova --init-groups timeout 30 /usr/local/bin/judge-pupil-client "$@"; }
mainPid() { ct systemctl show -P MainPID velt-quiz-judge.service; }

# 7. The pupil begins: the first connection starts the judge.
out=$(pupil /run/velt-quiz/judge.sock begin) || fail "the pupil's first steps: $out (the service: $(ct systemctl show -P Result velt-quiz-judge.service))"
say "pupil, first connection: $out"
[ "$(ct systemctl is-active velt-quiz-judge.service)" = active ] || fail "the service did not start at the pupil's connection"
ct systemctl show -P TriggeredBy velt-quiz-judge.service | grep -qw velt-quiz-judge.socket || fail "the service was not started by its socket"
first=$(mainPid)
[ "$first" -gt 0 ] || fail "the service has no main process"
say "velt-quiz-judge.service started by its socket (pid $first)"

# 8. A crash in the middle of the attempt: systemd starts the judge again and the pupil goes on
# from the next question, with the question answered before the crash counted.
ct sh -c 'kill -SEGV "$1"' sh "$first" || fail "kill -SEGV $first"
restarted=
for _ in $(seq 60); do
    pid=$(mainPid)
    if [ "$(ct systemctl show -P NRestarts velt-quiz-judge.service)" -ge 1 ] && [ "$pid" -gt 0 ] && [ "$pid" != "$first" ] &&
        [ "$(ct systemctl is-active velt-quiz-judge.service)" = active ]; then
        restarted=$pid
        break
    fi
    sleep 0.25
done
[ -n "$restarted" ] || fail "systemd did not restart the judge after SIGSEGV ($(ct systemctl show -P Result velt-quiz-judge.service))"
crash=$(ct journalctl -u velt-quiz-judge.service --no-pager -o cat | grep -m1 'Main process exited.*SEGV') ||
    fail "the journal shows no crash of the judge"
say "killed with SIGSEGV («$crash»), restarted by systemd (pid $restarted)"
out=$(pupil /run/velt-quiz/judge.sock finish) || fail "the pupil's attempt after the restart: $out (the service: $(ct systemctl show -P Result velt-quiz-judge.service))"
say "pupil, after the restart: $out"

# 9. Alive under its hardening (no filtered call killed it), and the attempt recorded.
[ "$(ct systemctl is-active velt-quiz-judge.service)" = active ] && [ "$(mainPid)" = "$restarted" ] &&
    [ "$(ct systemctl show -P NRestarts velt-quiz-judge.service)" -eq 1 ] ||
    fail "the judge died during the attempt: $(ct systemctl show -P Result velt-quiz-judge.service), status $(ct systemctl show -P ExecMainStatus velt-quiz-judge.service)"
# The hardening as the kernel holds it for the running judge: its own account, no capability,
# no way to gain one, and the system call filter in force.
got=$(ct cat "/proc/$restarted/status" |
    awk '{ v[$1] = $2 } END { print v["Uid:"], v["CapEff:"], v["CapBnd:"], v["NoNewPrivs:"], v["Seccomp:"] }')
[ "$got" = "$(ct id -u velt-quiz) 0000000000000000 0000000000000000 1 2" ] ||
    fail "the judge runs with uid, CapEff, CapBnd, NoNewPrivs, Seccomp: $got"
say "the service alive under its hardening with SystemCallErrorNumber=kill (pid $restarted: uid velt-quiz, no capabilities, no new privileges, seccomp filter)"
list=$(ct setpriv --reuid teacher-orlova --regid teacher-orlova --init-groups \
    quiz-results list --database /var/lib/velt-quiz/judge/results.sqlite) || fail "quiz-results list as the teacher"
grep -q pupil-kuznetsova <<<"$list" || fail "the attempt is not recorded: $list"
[ "$(grep -c pupil-kuznetsova <<<"$list")" -eq 1 ] || fail "the crash split the attempt in two: $list"
say "recorded, as the teacher lists it: $(grep pupil-kuznetsova <<<"$list")"
say "all checks passed (the PostgreSQL server in the container is not tried yet)"
