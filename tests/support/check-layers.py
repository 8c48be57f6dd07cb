#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every include of the project points down the layers, and no files or folders include each
other in a circle. A folder of a layer may include its own files and those of lower layers only;
two folders of one layer stand beside each other and include neither. A folder not listed here
fails the check, so that a new one is placed on purpose. No file of the programs is longer than
MAX_LINES lines: one that grows past it holds more than one concern, and is split."""
import re
import subprocess
import sys
from pathlib import Path

# Lowest first. Folders are matched by their longest listed prefix.
LAYERS = {
    "core/runtime": 0,
    "core/questions": 1,
    "core/questions/formats": 2,
    "core/exam": 3,
    "core/passwords": 3,
    "core/results": 4,
    "core/judge": 5,
    # Over the core: the floor of the windows, and the commands, which stand beside it.
    "toolkit": 10,
    "tools": 10,
    "fuzz": 10,
    "windows/quiz": 11,
    "windows/preparation": 11,
    "windows/main": 12,
    "windows/teacher": 12,
    "app": 13,
    "bench": 20,
    "tests": 30,
}
# The core stands on Qt Core, Network and Sql only; a display library there is a fault.
CORE_FORBIDDEN = re.compile(r"#include\s*<(Qt(Gui|Widgets|Charts)/|Q(Widget|Application|GuiApplication|Painter|Image|Pixmap|Font|Icon|Color|Window)\b)")
# The text forms read platforms' HTML and Markdown with Qt Gui's text document, which needs a face
# with a size but no display; they are a library of their own that the quiz and the judge do not link.
FORMATS_FORBIDDEN = re.compile(r"#include\s*<(Qt(Gui|Widgets|Charts)/|Q(Widget|Application|GuiApplication|Painter|Image|Pixmap|Icon|Color|Window)\b)")
# The programs' own sources; the tests, benchmarks and fuzzers, with their tables of cases, are
# not held to the length, nor is anything the build generates (it is not in the checkout).
PROGRAM_FOLDERS = ("core", "toolkit", "windows", "app", "tools")
MAX_LINES = 500
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_of(path):
    best = None
    for prefix in LAYERS:
        if path == prefix or path.startswith(prefix + "/"):
            if best is None or len(prefix) > len(best):
                best = prefix
    return best


def main():
    root = Path(__file__).resolve().parents[2]
    files = subprocess.run(["git", "-C", str(root), "ls-files", "*.cpp", "*.h"], capture_output=True,
                           text=True, check=True).stdout.split()
    known = set(files)
    bad = []
    units = {}
    for f in files:
        here = folder_of(f)
        if here is None:
            bad.append(f"{f}: its folder has no layer (add it to tests/support/check-layers.py)")
            continue
        text = (root / f).read_text(encoding="utf-8", errors="replace")
        lines = text.count("\n") + (0 if text.endswith("\n") or not text else 1)
        if f.split("/", 1)[0] in PROGRAM_FOLDERS and lines > MAX_LINES:
            bad.append(f"{f}: {lines} lines, over the {MAX_LINES} a file of the programs may have; split it")
        forbidden = FORMATS_FORBIDDEN if here == "core/questions/formats" else CORE_FORBIDDEN
        if here.startswith("core/") and forbidden.search(text):
            bad.append(f"{f}: the display-free core includes a display library")
        unit = re.sub(r"\.(cpp|h)$", "", f)
        for inc in INCLUDE.findall(text):
            if inc.startswith("ui_"):
                if not here.startswith("windows/"):
                    bad.append(f"{f} includes the window layout \"{inc}\"")
                continue
            target = inc
            if here == "tests" and inc.startswith("support/"):
                target = "tests/" + inc
            elif "/" not in inc and (Path(f).parent / inc).as_posix() in known:
                target = (Path(f).parent / inc).as_posix()
            if target not in known:
                if not (here in ("tests", "bench", "fuzz") and inc.endswith(".moc")):
                    bad.append(f"{f} includes \"{inc}\", which is not a file of the project")
                continue
            there = folder_of(target)
            if there is None:
                continue
            if there != here and (LAYERS[there] > LAYERS[here] or
                                  (LAYERS[there] == LAYERS[here] and here != there)):
                bad.append(f"{f} includes \"{inc}\" from {there}, which is not below {here}")
            other = re.sub(r"\.(cpp|h)$", "", target)
            if other != unit:
                units.setdefault(unit, set()).add(other)
    # A circle of files: a unit (header and source) reaching itself through the includes.
    state = {}
    def visit(u, trail):
        state[u] = 1
        for v in sorted(units.get(u, ())):
            if state.get(v) == 1:
                bad.append("a circle of files: " + " -> ".join(trail[trail.index(v):] + [v]))
            elif v not in state:
                visit(v, trail + [v])
        state[u] = 2
    for u in sorted(units):
        if u not in state:
            visit(u, [u])
    for line in bad:
        print(line, file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
