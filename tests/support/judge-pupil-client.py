#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A pupil's quiz window reduced to its frames (docs/protocol.md, version 2), for the systemd
# container test: `begin` shows the test and answers its first question, then hangs up with the
# attempt running; `finish` comes back on a new connection, checks that the attempt goes on at
# question 2 with the first answer counted, answers the rest and prints the end step.
# Every reply is checked against what the protocol allows at that step; any other exits 1.
import socket
import struct
import sys

VERSION = 2
OPEN, NEXT, ANSWER, CLOSE = 0x01, 0x02, 0x03, 0x04
STATUS, QUESTION, VERDICT, END, REFUSED, ERROR = 0x81, 0x82, 0x83, 0x84, 0x85, 0x86


def fail(text):
    print(text)
    sys.exit(1)


class Judge:
    def __init__(self, path):
        self.s = socket.socket(socket.AF_UNIX)
        self.s.settimeout(10)
        self.s.connect(path)

    def read(self, n):
        data = b""
        while len(data) < n:
            part = self.s.recv(n - len(data))
            if not part:
                fail(f"the judge hung up after {len(data)} of {n} bytes")
            data += part
        return data

    def ask(self, kind, fields=b""):
        self.s.sendall(struct.pack(">IBB", 2 + len(fields), VERSION, kind) + fields)
        n = struct.unpack(">I", self.read(4))[0]
        body = self.read(n)
        if body[0] != VERSION:
            fail(f"reply of version {body[0]}")
        if body[1] == REFUSED:
            fail("refused: " + body[4:].decode("utf-8", "replace"))
        if body[1] == ERROR:
            fail(f"protocol error {body[2]}")
        return body[1], body[2:]

    def open(self):
        kind, fields = self.ask(OPEN)
        if (kind, fields) != (STATUS, b"\0\0"):
            fail(f"Open: {kind:#x} {fields.hex()}")

    def next(self, shown=0):
        return self.ask(NEXT, struct.pack(">H", shown))

    def close(self):
        self.ask(CLOSE)


def question(kind, fields):
    if kind != QUESTION:
        fail(f"expected a question, got {kind:#x} {fields.hex()}")
    asked, right, _left = struct.unpack(">HHI", fields[:8])
    lines, at = [], 8
    for _ in range(9):
        n = fields[at]
        lines.append(fields[at + 1 : at + 1 + n].decode("cp1251"))
        at += 1 + n
    if at != len(fields):
        fail(f"question {asked}: {len(fields) - at} bytes too many")
    return asked, right, lines


def answer(judge, asked, button):
    kind, fields = judge.ask(ANSWER, struct.pack(">HB", asked, button))
    if kind != VERDICT:
        fail(f"answer to {asked}: {kind:#x} {fields.hex()}")
    good, correct, asked_now, right_now, _left = struct.unpack(">BBHHI", fields)
    return good, correct, right_now


def begin(judge):
    judge.open()
    asked, right, lines = question(*judge.next())
    if (asked, right) != (1, 0) or "2+2" not in lines[0]:
        fail(f"first question: {asked} asked, {right} right: {lines[0]}")
    good, correct, right = answer(judge, asked, 2)
    if (good, correct, right) != (1, 2, 1):
        fail(f"verdict on B of question 1: right {good}, answer {correct}, {right} right so far")
    print(f"question 1 «{lines[0]}» answered B: right; attempt running")


def finish(judge):
    judge.open()
    asked, right, lines = question(*judge.next())
    if (asked, right) != (2, 1) or "3+3" not in lines[0]:
        fail(f"after the restart: question {asked}, {right} right: {lines[0]}")
    said = f"goes on at question 2 «{lines[0]}», 1 right so far"
    while True:
        good, correct, right = answer(judge, asked, 1)
        kind, fields = judge.next()
        if kind == END:
            done, right_end, mark, timed = struct.unpack(">HHBB", fields)
            if (done, right_end) != (3, 2):
                fail(f"end: {done} asked, {right_end} right")
            print(f"{said}; end: {done} asked, {right_end} right, mark {mark}")
            judge.close()
            return
        asked, right, lines = question(kind, fields)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[2] not in ("begin", "finish"):
        fail("usage: judge-pupil-client SOCKET begin|finish")
    try:
        (begin if sys.argv[2] == "begin" else finish)(Judge(sys.argv[1]))
    except OSError as e:
        fail(f"the judge's socket: {e}")
