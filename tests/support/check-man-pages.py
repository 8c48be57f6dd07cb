#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Holds each command's man pages, Russian and English, to the command: each page renders with
groff without a warning, has the sections a reader of its language looks for, a heading for every
subcommand the command's --help in that language lists, and an entry (a .TP tag) for every option
that its --help or any subcommand's --help names.

check-man-pages.py [--ru PAGES] [--en PAGES] BIN COMMAND...
Each PAGES holds that language's COMMAND.N or COMMAND.N.gz (N a section 1 to 8), in it or in its
manN folders; BIN holds the programs; a COMMAND with a slash is the program's path, its page named
by its file name.
"""
import gzip
import os
import re
import subprocess
import sys

SECTIONS = {
    "ru": ["ИМЯ", "СИНТАКСИС", "ОПИСАНИЕ", "ФАЙЛЫ", "КОД ВЫХОДА", "ПРИМЕРЫ", "СМОТРИТЕ ТАКЖЕ"],
    "en": ["NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"],
}
# The locale each language's --help is read under: the commands are Russian under the C locale,
# and English where the locale asks for it, as a reader's LANG does.
LOCALES = {"ru": {"LC_ALL": "C.UTF-8"}, "en": {"LANG": "en_US.UTF-8"}}
# A subcommand line of a --help: two spaces, then a name (or names: "backups, restore").
SUBCOMMAND = re.compile(r"^  ([a-z][a-z-]*(?:, [a-z][a-z-]*)*)(?=\s|$)", re.M)
# An option as a --help writes it: after a space, a bracket, a bar or a comma.
OPTION = re.compile(r"(?<=[\s\[(|,])(--?[A-Za-z][A-Za-z0-9-]*)")


def page_text(pages, command):
    for section in "18234567":
        for folder in (pages, os.path.join(pages, "man" + section)):
            for name, opener in ((f"{command}.{section}", open), (f"{command}.{section}.gz", gzip.open)):
                path = os.path.join(folder, name)
                if os.path.exists(path):
                    with opener(path, "rb") as f:
                        return path, f.read()
    return None, None


def plain(source):
    """The page's words as a reader sees them: no comments, font changes or escaped hyphens."""
    text = "\n".join(l for l in source.splitlines() if not l.startswith('.\\"'))
    text = re.sub(r"\\f(\[[^]]*\]|\(..|.)", "", text)
    return text.replace("\\-", "-").replace("\\&", "").replace("\\|", "")


def help_of(language, binary, *args):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
    env.update(LOCALES[language])
    try:
        run = subprocess.run([binary, *args, "--help"], capture_output=True, env=env, timeout=60)
    except OSError as e:
        raise RuntimeError(f"{binary}: {e.strerror}")
    if run.returncode != 0:
        raise RuntimeError(f"{' '.join([os.path.basename(binary), *args])} --help: exit {run.returncode}")
    return run.stdout.decode()


def check(language, pages, bindir, program):
    binary = program if "/" in program else os.path.join(bindir, program)
    command = os.path.basename(program)
    path, raw = page_text(pages, command)
    if path is None:
        return [f"{command}: no {language} man page in {pages}"]
    faults = []
    lint = subprocess.run(["groff", "-k", "-man", "-Tutf8", "-ww", "-z"], input=raw, capture_output=True)
    if lint.returncode != 0 or lint.stderr:
        faults.append(f"{path}: groff: {lint.stderr.decode().strip() or 'exit %d' % lint.returncode}")
    source = raw.decode()
    headings = [h.strip('"') for h in re.findall(r"^\.SH +(.+?)\s*$", source, re.M)]
    faults += [f"{path}: no section {s}" for s in SECTIONS[language] if s not in headings]
    # The tags of the page's entries: an option is documented when it heads one.
    lines = source.splitlines()
    tags = plain("\n".join(lines[i + 1] for i, l in enumerate(lines[:-1]) if l.split()[:1] == [".TP"]))

    helps = {(): help_of(language, binary)}
    for names in SUBCOMMAND.findall(helps[()]):
        for name in names.split(", "):
            helps[(name,)] = help_of(language, binary, name)
            if not re.search(r"^\.SS +\"?" + re.escape(name) + r"\"?\s*$", source, re.M):
                faults.append(f"{path}: no heading (.SS) for the subcommand {name}")
    for args, help_text in helps.items():
        for option in sorted(set(OPTION.findall(help_text))):
            if not re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", tags):
                faults.append(f"{path}: {' '.join([command, *args])} --help ({language}) names {option}, the page has no entry")
    return faults


def main():
    args, trees = sys.argv[1:], {}
    while len(args) >= 2 and args[0] in ("--ru", "--en"):
        trees[args[0][2:]] = args[1]
        args = args[2:]
    if not trees or len(args) < 2:
        sys.exit(__doc__)
    bindir, commands = args[0], args[1:]
    faults = []
    for language, pages in trees.items():
        for command in commands:
            try:
                faults += check(language, pages, bindir, command)
            except RuntimeError as e:
                faults.append(str(e))
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"man pages: {len(commands)} commands in {' and '.join(trees)}, {len(faults)} faults")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
