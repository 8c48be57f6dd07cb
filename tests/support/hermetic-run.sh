#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the tests of a build folder (ctest) twice, each time in a private mount namespace, and
# shows that they leave an installation's files as they found them:
#   installed: /etc/xdg/velt/quiz.ini and /var/lib/velt-quiz/questions/tovi.rec exist as
#              sentinels (settings that name the shared folder, as the package's do); after the
#              run their bytes, modes and times are unchanged: read times too, on a file system
#              that notes every read, so a test that only reads them is caught;
#   absent:    neither exists, and after the run neither does.
# Each run has an empty home folder, which it must leave empty.
# /etc/xdg and /var/lib are overlays in the namespace, so the machine is never changed, whether
# the package is installed on it or not. Needs root. Exit 0 only when both runs passed and
# nothing was touched. Usage: hermetic-run.sh BUILD_DIR [CTEST_ARGUMENTS...]
set -euo pipefail
build=$(cd "${1:?usage: hermetic-run.sh BUILD_DIR [CTEST_ARGUMENTS...]}" && pwd)
shift
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
    echo "hermetic-run: needs root and mount namespaces (unshare --mount)"
    exit 1
fi

run() {
    local mode=$1
    shift
    local scratch rc=0
    scratch=$(mktemp -d)
    MODE=$mode BUILD=$build SCRATCH=$scratch unshare --mount --propagation private bash -s -- "$@" <<'INNER' || rc=1
set -uo pipefail
scratch=$SCRATCH
mount -t tmpfs tmpfs "$scratch" || exit 3
for dir in /etc/xdg /var/lib; do
    layer=$scratch/overlay$dir
    mkdir -p "$layer/upper" "$layer/work"
    mount -t overlay overlay -o "lowerdir=$dir,upperdir=$layer/upper,workdir=$layer/work" "$dir" || exit 3
done
# Whatever the machine has there is hidden in here; the sentinels, if any, replace it.
rm -rf /etc/xdg/velt /var/lib/velt-quiz
watched=(/etc/xdg/velt /etc/xdg/velt/quiz.ini /var/lib/velt-quiz /var/lib/velt-quiz/questions
         /var/lib/velt-quiz/questions/tovi.rec)
if [ "$MODE" = installed ]; then
    mkdir /etc/xdg/velt /var/lib/velt-quiz
    mount -t tmpfs -o strictatime,mode=0755 tmpfs /etc/xdg/velt || exit 3
    mount -t tmpfs -o strictatime,mode=0755 tmpfs /var/lib/velt-quiz || exit 3
    printf '; sentinel settings of an installation\n[questions]\nfolder=/var/lib/velt-quiz/questions\n\n[results]\nstore=off\n' \
        >"$scratch/quiz.ini"
    head -c 1280 /dev/urandom >"$scratch/tovi.rec"
    expected=$(cd "$scratch" && md5sum quiz.ini tovi.rec)
    mkdir -m 2775 /var/lib/velt-quiz/questions
    cp "$scratch/quiz.ini" /etc/xdg/velt/quiz.ini
    cp "$scratch/tovi.rec" /var/lib/velt-quiz/questions/tovi.rec
    # Times long past, and read in nanoseconds: a read however soon after the set-up shows.
    touch -d '2001-01-01 00:00:00' /etc/xdg/velt/quiz.ini /var/lib/velt-quiz/questions/tovi.rec
    snapshot() { stat -c '%n %a %u:%g %s atime %.9X mtime %.9Y ctime %.9Z' "${watched[@]}"; }
    entries() { find /etc/xdg/velt /var/lib/velt-quiz | sort; }
    # Listing a folder is a read of it: the entries first, then the times.
    before_entries=$(entries)
    before=$(snapshot)
else
    snapshot() { for p in "${watched[@]}"; do [ ! -e "$p" ] || echo "$p exists"; done; }
    entries() { :; }
    before_entries=
    before=
fi
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# An empty home, which the tests must leave empty: what a test keeps goes in folders of its own.
export HOME=$scratch/home
mkdir -m 0700 "$HOME"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
log=$BUILD/hermetic-$MODE.log
ctest --test-dir "$BUILD" --output-on-failure --timeout 120 "$@" >"$log" 2>&1
rc=$?
after=$(snapshot)
after_entries=$(entries)
summary=$(grep -E 'tests passed|tests failed' "$log" | tail -n 1)
echo "hermetic-run: $MODE: ${summary:-ctest gave no summary (exit $rc)} (log: $log)"
if [ $rc -ne 0 ]; then
    # What failed, with its output; the passing tests left out.
    grep -vE '^ *Start +[0-9]+:|Test +#[0-9]+: .* Passed' "$log"
fi
touched=0
if [ "$before" != "$after" ] || [ "$before_entries" != "$after_entries" ]; then
    touched=1
    echo "hermetic-run: $MODE: the tests touched an installation's files:"
    diff <(printf '%s\n' "$before_entries" "$before") <(printf '%s\n' "$after_entries" "$after") | grep '^[<>]'
fi
if [ "$MODE" = installed ] && [ "$(cd /etc/xdg/velt && md5sum quiz.ini; cd /var/lib/velt-quiz/questions && md5sum tovi.rec)" != "$expected" ]; then
    touched=1
    echo "hermetic-run: $MODE: the tests changed the bytes of an installation's files"
fi
if [ -n "$(ls -A "$HOME")" ]; then
    touched=1
    echo "hermetic-run: $MODE: the tests wrote into the home folder:"
    (cd "$HOME" && find . -mindepth 1 | head -n 8)
fi
[ $touched -eq 0 ] && echo "hermetic-run: $MODE: the installation's files untouched"
[ $rc -eq 0 ] && [ $touched -eq 0 ]
INNER
    rmdir "$scratch"
    return $rc
}

status=0
run installed "$@" || status=1
run absent "$@" || status=1
exit $status
