#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every translation file is up to date with the sources: lupdate, run on a copy, finds no message
without its translation (a new or changed text), none that the sources no longer hold, and every
translation keeps the source's placeholders (%1, %2 ...), which .arg() fills. And no Russian text
in those sources escapes the translation functions, unless a comment beside it says it is
"not translated" (data such as the answers an import writes): so a message nobody marked fails too.

Usage: check-translations.py LUPDATE ROOT TS_FILE... -- SOURCE..."""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

PLACEHOLDER = re.compile(r"%(L?\d+|n)")
CYRILLIC = re.compile("[\u0400-\u04FF]")
# The texts inside these calls are translated, or (option()) are value names no text shows.
EXEMPT_CALL = re.compile(r"\b(?:tr|translate|QT_TRANSLATE_NOOP|QT_TR_NOOP|option)\s*\(")


def literals(text):
    """(start, end, is_string) of the string and character literals outside comments."""
    out = []
    i, n = 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
        elif text[i] == "'" and 0 < i < n - 1 and text[i - 1].isdigit() and text[i + 1].isdigit():
            i += 1  # a digit separator, 86'400
        elif text[i] in "\"'":
            quote, j = text[i], i + 1
            while j < n and text[j] != quote:
                j += 2 if text[j] == "\\" else 1
            out.append((i, j + 1, quote == '"'))
            i = j + 1
        else:
            i += 1
    return out


def unmarked(path):
    """The Russian string literals of a file outside the translation calls, as (line, text)."""
    text = path.read_text(encoding="utf-8")
    lits = literals(text)
    spans = []
    for m in EXEMPT_CALL.finditer(text):
        depth, j, k = 1, m.end(), 0
        while j < len(text) and depth:
            while k < len(lits) and lits[k][1] <= j:
                k += 1
            if k < len(lits) and lits[k][0] <= j:
                j = lits[k][1]
                continue
            depth += {"(": 1, ")": -1}.get(text[j], 0)
            j += 1
        spans.append((m.start(), j))
    lines = text.split("\n")
    found = []
    for start, end, is_string in lits:
        if not is_string or not CYRILLIC.search(text[start:end]) or any(a <= start < b for a, b in spans):
            continue
        line = text.count("\n", 0, start)
        # A "not translated" comment on the line, or above it in the same paragraph.
        marked = False
        for above in range(line, -1, -1):
            if not lines[above].strip():
                break
            if "//" in lines[above] and "not translated" in lines[above].split("//", 1)[1]:
                marked = True
                break
        if not marked:
            found.append((line + 1, text[start:end][:60]))
    return found


def problems_of(ts):
    bad = []
    for context in ET.parse(ts).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            kind = translation.get("type") if translation is not None else "missing"
            where = f"{name}: \"{source[:70]}\""
            if kind in ("vanished", "obsolete"):
                bad.append(f"{where}: no longer in the sources")
                continue
            if message.get("numerus") == "yes":
                forms = [f.text or "" for f in translation.iter("numerusform")]
            else:
                forms = [translation.text or ""]
            if kind == "unfinished" or not all(forms):
                bad.append(f"{where}: not translated")
                continue
            wanted = sorted(set(PLACEHOLDER.findall(source)))
            for form in forms:
                if sorted(set(PLACEHOLDER.findall(form))) != wanted:
                    bad.append(f"{where}: the translation's placeholders differ from the source's")
                    break
    return bad


def main():
    args = sys.argv[1:]
    split = args.index("--")
    lupdate, root, ts_files, sources = args[0], Path(args[1]), args[2:split], args[split + 1:]
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for ts in ts_files:
            copy = Path(tmp) / Path(ts).name
            shutil.copyfile(root / ts, copy)
            run = subprocess.run([lupdate, "-locations", "none", "-source-language", "ru", "-silent", "-I", str(root),
                                  *sources, "-ts", str(copy)], cwd=root, capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{ts}: lupdate failed:\n{run.stdout}{run.stderr}")
                failed = True
                continue
            if run.stderr.strip():
                # lupdate's warnings (a tr() it cannot place, a text it cannot read) are faults too.
                print(f"{ts}: lupdate warns:\n{run.stderr}")
                failed = True
            for line in problems_of(copy):
                print(f"{ts}: {line}")
                failed = True
    for source in sources:
        for line, literal in unmarked(root / source):
            print(f"{source}:{line}: a Russian text outside the translation functions: {literal}")
            failed = True
    if failed:
        print("Translate the messages: cmake --build build --target update_translations, then edit "
              "translations/*.ts (Qt Linguist, or by hand); docs/developers.md says how.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
