#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A developer's build, run as scripts/run.sh runs it (a first editor password, a test imported,
# the quiz's and the results' commands), reads and writes its own settings in the build tree and
# never /etc/xdg/velt: there, an installation's settings lie as sentinels, on a file system that
# notes every read, and after the run their bytes and times are as they were. In a private mount
# namespace, so the machine is never changed. Needs root.
# Usage: dev-run-leaves-etc.sh BUILD_DIR SOURCE_DIR SETTINGS_FILE
set -euo pipefail
build=$1 source=$2 settings=$3
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
    echo "dev-run-leaves-etc: needs root and mount namespaces (unshare --mount)"
    exit 1
fi
mkdir -p "${settings%/*}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
BUILD=$build SOURCE=$source SETTINGS=$settings SCRATCH=$scratch unshare --mount --propagation private bash -s <<'INNER'
set -euo pipefail
bad() { echo "FAIL: $*"; exit 1; }
# The computer's settings as a package leaves them, hidden from the machine's own.
mount -t tmpfs -o strictatime,mode=0755 tmpfs /etc/xdg
mkdir -p /etc/xdg/velt/quiz.ini.d
printf '; the administrator'"'"'s\n[questions]\nfolder=/nonexistent/sentinel\n[results]\nstore=off\n' >/etc/xdg/velt/quiz.ini
printf '[exam]\njudge=/nonexistent/judge.sock\n' >/etc/xdg/velt/quiz.ini.d/50-school.ini
echo 'not a hash' >/etc/xdg/velt/editor-password
# The developer's own settings are not the test's to change: an empty folder in their place.
mount -t tmpfs tmpfs "${SETTINGS%/*}"
sentinels=(/etc/xdg/velt/quiz.ini /etc/xdg/velt/quiz.ini.d/50-school.ini /etc/xdg/velt/editor-password)
# Times long past: a read during the run, however soon after this, sets another.
touch -d '2001-01-01 00:00:00' "${sentinels[@]}"
snapshot() { find /etc/xdg | sort; stat -c '%n %s atime %.9X mtime %.9Y' "${sentinels[@]}"; }
before=$(snapshot)
export HOME=$SCRATCH/home QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$SCRATCH/runtime
mkdir -m 0700 -p "$HOME" "$XDG_RUNTIME_DIR"
cd "$SCRATCH"
! "$BUILD/quiz-password" --is-set || bad "a password counted before any was set"
"$BUILD/quiz-password" --random >/dev/null || bad "quiz-password --random failed"
"$BUILD/quiz-password" --is-set || bad "the password set is not found"
[ -s "${SETTINGS%/*}/editor-password" ] || bad "no hash in the build's settings folder"
"$BUILD/quiz-questions" import "$SOURCE/examples/questions.txt" -o tovi.rec >/dev/null 2>&1 || bad "import failed"
"$BUILD/quiz-questions" check >/dev/null || bad "check of ./tovi.rec failed (the sentinel's folder taken?)"
"$BUILD/Quiz" --help | grep -qF "$SETTINGS" || bad "the quiz names another settings file"
"$BUILD/quiz-results" list >/dev/null 2>&1 || true
after=$(snapshot)
[ "$before" = "$after" ] || bad "/etc/xdg was touched:
$(diff <(echo "$before") <(echo "$after"))"
echo "ok: the developer's build kept to ${SETTINGS%/*}"
INNER
