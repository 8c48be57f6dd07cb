#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the RUNPATH and RPATH of every ELF binary of a build tree (readelf -d), and of the same
# tree installed into a scratch prefix; or, with --installed, of an installed tree alone.
# A built binary may search only absolute folders inside the build tree or the system's library
# folders (an empty entry means the working folder); an installed one may have no search path.
# Usage: check-runpaths.sh BUILD_DIR | --installed ROOT
set -euo pipefail
build=
installed=
if [ "${1:-}" = --installed ]; then
    installed=$(cd "$2" && pwd)
else
    build=$(cd "$1" && pwd)
fi

failures=0
checked=0

# Prints the search-path strings of a binary, one per line (RUNPATH and RPATH alike).
searchPaths() {
    readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*: \[\(.*\)\]$/\2/p'
}

isElf() {
    [ -f "$1" ] && [ "$(head -c 4 "$1" | od -An -c | tr -d ' ')" = '177ELF' ]
}

allowedBuildEntry() {
    case $1 in
        '' | *'$ORIGIN'* | *'${ORIGIN}'*) return 1 ;;
        "$build" | "$build"/*) return 0 ;;
        /lib | /lib/* | /lib64 | /lib64/* | /usr/lib | /usr/lib/* | /usr/lib64 | /usr/lib64/*) return 0 ;;
        *) return 1 ;;
    esac
}

checkBuilt() {
    local file=$1 paths entry
    checked=$((checked + 1))
    paths=$(searchPaths "$file")
    [ -z "$(readelf -d "$file" | grep -E '\((RUNPATH|RPATH)\)')" ] && return 0
    # awk keeps empty entries (a leading, trailing or doubled ":"); an empty string is one too.
    while IFS= read -r entry; do
        if ! allowedBuildEntry "$entry"; then
            echo "FAIL ${file#"$build"/}: searches '${entry}' (search path [${paths}])" >&2
            failures=$((failures + 1))
            return 0
        fi
    done < <(printf '%s\n' "$paths" | awk -F: '{ if (NF == 0) print ""; for (i = 1; i <= NF; i++) print $i }')
}

checkInstalled() {
    local file=$1 root=$2
    checked=$((checked + 1))
    if readelf -d "$file" | grep -qE '\((RUNPATH|RPATH)\)'; then
        echo "FAIL installed ${file#"$root"}: has a search path [$(searchPaths "$file")]" >&2
        failures=$((failures + 1))
    fi
}

if [ -n "$build" ]; then
    while IFS= read -r -d '' file; do
        if isElf "$file"; then checkBuilt "$file"; fi
    done < <(find "$build" -type f -perm -u+x ! -path '*/CMakeFiles/*' ! -path "$build/runpath-install/*" -print0)
fi

root=$installed
if [ -z "$root" ]; then
    root=$build/runpath-install
    rm -rf "$root"
    cmake --install "$build" --prefix "$root" >/dev/null
fi
installedCount=0
while IFS= read -r -d '' file; do
    if isElf "$file"; then
        checkInstalled "$file" "$root"
        installedCount=$((installedCount + 1))
    fi
done < <(find "$root" -type f -print0)
[ -z "$installed" ] && rm -rf "$root"

if [ "$installedCount" -eq 0 ]; then
    echo "FAIL: no installed binary found under $root" >&2
    failures=$((failures + 1))
fi
echo "$checked binaries checked ($installedCount installed), $failures with a search path they must not have"
[ "$failures" -eq 0 ]
