#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every translation file is up to date with the sources: lupdate, run on a copy, finds no message
without its translation (a new or changed text), none that the sources no longer hold, and every
translation keeps the source's placeholders (%1, %2 ...), which .arg() fills.

Usage: check-translations.py LUPDATE ROOT TS_FILE... -- SOURCE..."""
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

PLACEHOLDER = re.compile(r"%(L?\d+|n)")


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
    if failed:
        print("Translate the messages: cmake --build build --target update_translations, then edit "
              "translations/*.ts (Qt Linguist, or by hand); docs/developers.md says how.")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
