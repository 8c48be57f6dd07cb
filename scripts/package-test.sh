#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a scratch copy of the source (the tree itself stays clean),
# checks it with lintian, extracts it into a scratch root and tries what it installed: every
# command's --version and --help and its man page against them, the quiz started offscreen and
# on a virtual X display up to the first paint of its main window and a clean exit 0, its X11
# window class against the desktop entry, no library search paths, the desktop entries and the
# metainfo files validated (and the screenshots they name installed), the questions file's MIME
# type resolved and opened by the workspace's entry, and every shared
# object and font the running program loaded belonging to a package its Depends brings; then the
# installed-system tests in a private mount namespace, and the package under a real systemd in a
# container (scripts/systemd-container-test.sh), where the machine allows it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

scratch=$(mktemp -d /tmp/velt-quiz-package.XXXXXX)
xvfb=
cleanup() {
    local rc=$?
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    # A failed run keeps its logs where it said they are.
    if [ -n "${KEEP_SCRATCH:-}" ] || [ "$rc" -ne 0 ]; then
        echo "package-test: scratch folder kept, with its logs: $scratch"
    else
        rm -rf "$scratch"
    fi
}
trap cleanup EXIT
fail() {
    echo "package-test: FAIL: $*" >&2
    exit 1
}
step() { echo "package-test: $*"; }

# 1. The package, built from a copy: the files git knows (committed or not), or all but builds.
src=$scratch/velt-quiz
mkdir -p "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -co --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$src"
else
    tar --exclude='./build*' --exclude='./run' -cf - . | tar -xf - -C "$src"
fi
step "building the package (log: dpkg-buildpackage.log)"
if ! (cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -us -uc -b -Pnocheck) \
    >"$scratch/build.log" 2>&1; then
    tail -40 "$scratch/build.log" >&2
    cp "$scratch/build.log" "${BUILD_DIR:-build}/dpkg-buildpackage.log" 2>/dev/null || true
    fail "dpkg-buildpackage (whole log: ${BUILD_DIR:-build}/dpkg-buildpackage.log)"
fi
cp "$scratch/build.log" "${BUILD_DIR:-build}/dpkg-buildpackage.log" 2>/dev/null || true
deb=$(ls "$scratch"/velt-quiz_*.deb)
changes=$(ls "$scratch"/velt-quiz_*.changes)

# 2. lintian: no error, and no warning that is neither fixed nor overridden with a reason.
step "lintian"
if ! lintian --fail-on error,warning --display-info "$changes"; then
    fail "lintian found errors or warnings"
fi

# 3. The extracted tree.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
step "installed files: $(dpkg-deb -c "$deb" | wc -l) entries"
bash "$top/tests/support/check-runpaths.sh" --installed "$root" || fail "library search paths"

version=$(dpkg-deb -f "$deb" Version)
commands=()
for bin in "$root"/usr/bin/*; do
    commands+=("$(basename "$bin")")
done
[ ${#commands[@]} -ge 3 ] || fail "only ${commands[*]} installed"
for name in "${commands[@]}"; do
    bin=$root/usr/bin/$name
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --version) || fail "$name --version"
    [ "$(head -1 <<<"$out")" = "$name (Velt quiz) $version" ] || fail "$name --version says: $(head -1 <<<"$out")"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" --help >/dev/null || fail "$name --help"
done
step "commands answer --version and --help: ${commands[*]}"
# The judge's page too (a service outside the command folder, in section 8).
# English in the default tree, Russian in ru/, as Debian lays them out.
python3 "$top/tests/support/check-man-pages.py" --en "$root/usr/share/man" --ru "$root/usr/share/man/ru" "$root/usr/bin" "${commands[@]}" \
    "$root/usr/libexec/velt-quiz/quiz-judge" || fail "man pages"

for desktop in "$root"/usr/share/applications/org.velt.Quiz.desktop "$root"/usr/share/applications/org.velt.QuizTeacher.desktop; do
    desktop-file-validate "$desktop" || fail "desktop-file-validate $(basename "$desktop")"
done
desktop=$root/usr/share/applications/org.velt.Quiz.desktop

# The questions file's type, as a desktop resolves it: the package's MIME XML and the system's in
# a scratch database, the package's entries in a scratch menu; a questions file (random bytes, or
# a real test) is the type by its name, and the workspace opens it.
mimeXml=$root/usr/share/mime/packages/velt-quiz.xml
[ -f "$mimeXml" ] || fail "no MIME type for the questions file ($mimeXml)"
desk=$scratch/desktop
mkdir -p "$desk/mime/packages" "$desk/share/applications" "$desk/home" "$desk/files"
cp /usr/share/mime/packages/freedesktop.org.xml "$mimeXml" "$desk/mime/packages/"
update-mime-database "$desk/mime" >/dev/null 2>&1 || fail "update-mime-database refused $(basename "$mimeXml")"
cp "$root"/usr/share/applications/*.desktop "$desk/share/applications/"
update-desktop-database "$desk/share/applications"
head -c 300 /dev/urandom >"$desk/files/tovi.rec"
"$root/usr/bin/quiz-questions" import "$top/examples/questions.txt" -o "$desk/files/class-7.rec" >/dev/null ||
    fail "quiz-questions import examples/questions.txt"
inDesktop() { env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$desk/home" XDG_DATA_DIRS="$desk:$desk/share" "$@"; }
for file in tovi.rec class-7.rec; do
    type=$(inDesktop gio info -a standard::content-type "$desk/files/$file" | sed -n 's/^ *standard::content-type: //p')
    [ "$type" = application/x-velt-quiz-questions ] || fail "$file resolves to '$type'"
done
opener=$(inDesktop gio mime application/x-velt-quiz-questions | sed -n 's/^Default application for .*: //p')
[ "$opener" = org.velt.QuizTeacher.desktop ] || fail "the questions file opens with '$opener'"
grep -qx 'Exec=quiz-teacher %f' "$desk/share/applications/$opener" || fail "$opener is not given the file (%f)"
step "tovi.rec and *.rec are application/x-velt-quiz-questions, opened by $opener"
for metainfo in "$root"/usr/share/metainfo/org.velt.Quiz.metainfo.xml "$root"/usr/share/metainfo/org.velt.QuizTeacher.metainfo.xml; do
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $(basename "$metainfo")"
    # The screenshots it names are installed.
    shots=$(grep -o '[a-z-]*\.png' "$metainfo") || fail "$(basename "$metainfo") names no screenshot"
    for shot in $shots; do
        file "$root/usr/share/velt-quiz/screenshots/$shot" | grep -q 'PNG image data' ||
            fail "$(basename "$metainfo") names the screenshot $shot, which is not installed"
    done
done
for name in org.velt.Quiz org.velt.QuizTeacher; do
    for size in 16 22 32 48 64 128 256; do
        icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$name.png
        file "$icon" | grep -q "PNG image data, $size x $size" || fail "no ${size}px icon $name"
    done
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$name.svg" ] || fail "no scalable icon $name"
done
for sql in "$top"/sql/*.sql; do
    [ -e "$sql" ] || continue
    cmp -s "$sql" "$root/usr/share/velt-quiz/$(basename "$sql")" || fail "$(basename "$sql") is not in /usr/share/velt-quiz"
done

# 4. The quiz itself, from the extracted tree, with the hook that quits at its first paint.
step "building the first-paint hook"
g++ -std=c++20 -shared -fPIC -O1 -o "$scratch/smoke.so" "$top/tests/support/smoke-preload.cpp" \
    $(pkg-config --cflags --libs Qt6Widgets)
work=$scratch/work
mkdir -p "$work"
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
title='Test program VELT "Solvanto"'

# Runs the installed quiz with the hook; its standard error goes to $1.log, its maps to $1.maps,
# what the dynamic loader loaded to $1.ld.*.
runQuiz() {
    local tag=$1
    shift
    (cd "$work" && env "$@" LD_PRELOAD="$scratch/smoke.so" SMOKE_MAPS="$scratch/$tag.maps" \
        LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/$tag.ld" timeout 60 "$root/usr/bin/Quiz" \
        2>"$scratch/$tag.log")
}

runQuiz offscreen -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen || fail "offscreen: exit $? ($(cat "$scratch/offscreen.log"))"
grep -qF "smoke: painted MainForm \"$title\"" "$scratch/offscreen.log" || fail "offscreen: no main window painted"
step "offscreen: the main window painted, exit 0"

# On a virtual X display, holding the window until its class is read.
exec 5< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r -t 20 display <&5 || fail "Xvfb did not start"
mkfifo "$scratch/hold"
runQuiz xcb -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$display" SMOKE_HOLD=1 <"$scratch/hold" &
quiz=$!
exec 6>"$scratch/hold"
for _ in $(seq 100); do
    grep -q '^smoke: painted' "$scratch/xcb.log" 2>/dev/null && break
    sleep 0.2
done
window=$(sed -n 's/^smoke: painted MainForm .* window \(0x[0-9a-f]*\)$/\1/p' "$scratch/xcb.log")
[ -n "$window" ] || { echo quit >&6; fail "xcb: no main window painted ($(cat "$scratch/xcb.log"))"; }
wmClass=$(DISPLAY=":$display" xprop -id "$window" WM_CLASS | sed -n 's/.*= "\(.*\)", "\(.*\)"$/\2/p')
echo quit >&6
exec 6>&-
wait "$quiz" || fail "xcb: exit $? ($(cat "$scratch/xcb.log"))"
startupClass=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ "$wmClass" = "$startupClass" ] || fail "window class '$wmClass', desktop entry StartupWMClass '$startupClass'"
step "xcb: the main window painted, WM_CLASS class '$wmClass' = StartupWMClass, exit 0"
kill "$xvfb" && xvfb=

# 5. Everything the program loaded comes from a package that its Depends brings in; what it
# loaded itself at run time (plugins, fonts) from a package named in Depends (or essential).
direct=$(dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | sed '/^$/d' | sort -u)
# Essential packages are on every Debian system without being named.
essential=$(dpkg-query -W -f='${Package} ${Essential}\n' | awk '$2 == "yes" { print $1 }')
closure=$(printf '%s\n' $direct $essential | sort -u)
todo=$closure
while [ -n "$todo" ]; do
    next=$(for p in $todo; do
        dpkg-query -W -f='${Depends}, ${Pre-Depends}\n' "$p" 2>/dev/null || true
    done | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/[[:space:]]//g' | sed '/^$/d' | sort -u)
    todo=$(comm -13 <(printf '%s\n' $closure | sort -u) <(printf '%s\n' $next))
    closure=$(printf '%s\n' $closure $todo | sort -u)
done
ownerOf() {
    local path=$1 alt owner
    owner=$(dpkg-query -S "$path" 2>/dev/null | head -1 | cut -d: -f1) || true
    if [ -n "$owner" ]; then
        echo "$owner"
        return
    fi
    case $path in /usr/*) alt=${path#/usr} ;; *) alt=/usr$path ;; esac
    dpkg-query -S "$alt" 2>/dev/null | head -1 | cut -d: -f1 || true
}
inList() { grep -qxF "$1" <<<"$2"; }
checked=0
for tag in offscreen xcb; do
    # Loaded at run time by the program (dlopen): plugins, and whatever they need.
    dlopened=$(sed -n 's/.*file=\([^ ]*\) \[0\];  dynamically loaded by.*/\1/p' "$scratch/$tag".ld.* | sort -u |
        while read -r name; do
            case $name in
                /*) echo "$name" ;;
                *) ldconfig -p | awk -v n="$name" '$1 == n && !found { print $NF; found = 1 }' ;; # a library name (read to the end: an early exit would break ldconfig's pipe)
            esac
        done)
    mapped=$(awk '$6 ~ /^\// { print $6 }' "$scratch/$tag.maps" | sort -u)
    for path in $mapped $dlopened; do
        case $path in "$scratch"/* | "$root"/*) continue ;; esac
        [ -e "$path" ] || continue # a name the loader was asked for and did not find
        real=$(realpath "$path")
        owner=$(ownerOf "$real")
        if [ -z "$owner" ]; then
            case $real in *.so | *.so.*) fail "$tag: $real belongs to no package" ;; esac
            continue # caches and generated files (fontconfig, locale archive)
        fi
        checked=$((checked + 1))
        inList "$owner" "$closure" || fail "$tag: $real is from $owner, which Depends does not bring in"
        runtime=
        if inList "$path" "$dlopened"; then runtime=yes; fi
        case $real in */qt6/plugins/* | /usr/share/fonts/*) runtime=yes ;; esac
        if [ -n "$runtime" ]; then
            inList "$owner" "$direct" || inList "$owner" "$essential" ||
                fail "$tag: $real, loaded at run time, is from $owner, not named in Depends"
        fi
    done
    for path in $dlopened; do
        [ -e "$path" ] || continue
        step "$tag: loaded at run time $(basename "$path") ($(ownerOf "$(realpath "$path")"))"
    done
    for font in $(grep -o '/usr/share/fonts/[^ ]*' "$scratch/$tag.maps" | sort -u); do
        step "$tag: font $(basename "$font") ($(ownerOf "$font"))"
    done
done
step "$checked loaded files, each from a package in the dependency closure of: $(echo $direct)"
# 6. The installed-system tests (debian/tests/, autopkgtest's format), with the package installed
# for real in a mount namespace whose /etc, /usr and /var are overlays that vanish with it: the
# machine itself is left as it was.
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2>/dev/null; then
    fail "installing the package needs root and mount namespaces (unshare --mount)"
fi
mkdir -p "$scratch/overlay"
DEB=$deb OVERLAY=$scratch/overlay SRC=$top unshare --mount --propagation private bash -s <<'INSTALL' || fail "installed-system tests"
set -euo pipefail
for top in etc usr var; do
    mkdir -p "$OVERLAY/$top/upper" "$OVERLAY/$top/work"
    mount -t overlay overlay -o "lowerdir=/$top,upperdir=$OVERLAY/$top/upper,workdir=$OVERLAY/$top/work" "/$top"
done
# The tests of debian/tests/control, each as autopkgtest runs it: the package installed first.
dpkg -i "$DEB" >/dev/null
tests=$(sed -n 's/^Tests:[[:space:]]*//p' "$SRC/debian/tests/control" | tr ',' ' ')
for t in $tests; do
    echo "package-test: debian/tests/$t"
    (cd / && VELT_QUIZ_DEB=$DEB AUTOPKGTEST_TMP=$(mktemp -d) bash "$SRC/debian/tests/$t")
done
INSTALL
# 7. The package under a real systemd, in a container booted from a cached Debian 12 root; a
# machine that cannot boot one skips it with the reason.
rc=0
bash "$top/scripts/systemd-container-test.sh" "$deb" || rc=$?
case $rc in
    0) ;;
    77) step "the systemd container test was skipped (the reason above)" ;;
    *) fail "the systemd container test" ;;
esac
step "all checks passed"
