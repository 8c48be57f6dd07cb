#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A killed window or judge costs the pupil nothing, tried many times over: a 20-question test
# with one attempt (`[exam] attempts=1`) and 30 minutes (its tovi.rec.exam.ini), and per trial a
# made-up account of its own whose window (a client process) answers k questions (k at random,
# 1 to 19), then is killed with SIGKILL, or the judge is, or both. The judge, when killed, is
# started again over the same store. A new window of the same account, up to 3 s later, must
# then go on at question k + 1 with the k answers kept, the time left within 2 s of the 30
# minutes less the time gone, finish, and find a second attempt refused; the store must then
# hold exactly one attempt of the account, of 20 rows with the rights it was given. Prints per
# kind the trials, those resumed correctly, and each failure with its reason; exits 1 on any
# failure. Runs as root (the made-up accounts).
#   python3 bench/judge-kill.py BUILD/tests/quiz-judge-test [TRIALS] [SEED]
import os
import random
import shutil
import signal
import sqlite3
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing left in the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from judge_wire import (  # noqa: E402
    ATTEMPTS_USED_UP,
    CLOSE,
    END,
    OPEN,
    QUESTION,
    REFUSED,
    STATUS,
    VERDICT,
    Judge,
    answer_frame,
    as_account,
    connect,
    forked,
    frame,
    next_frame,
    read_all,
    read_frame,
    right_answer,
    u16,
    u32,
)

JUDGE = sys.argv[1] if len(sys.argv) > 1 else "build/tests/quiz-judge-test"
TRIALS = int(sys.argv[2]) if len(sys.argv) > 2 else 100
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else int(time.time())
QUESTIONS, MINUTES, SLACK_MS = 20, 30, 2000
# The new window comes up to this many seconds after the kill, at random: the time gone
# meanwhile must count, and a clock stopped while no window was there shows past the slack.
PAUSE_S = 3.0
KINDS = ("window", "judge", "both")


class Failed(Exception):
    pass


class Window:
    """A pupil's window as a client of the judge: the steps it takes, each reply checked."""

    def __init__(self, path):
        self.s = connect(path)
        self.s.settimeout(10)

    def ask(self, what, data):
        self.s.sendall(data)
        try:
            return read_frame(self.s)
        except (EOFError, OSError) as e:
            raise Failed("%s: no reply (%s)" % (what, type(e).__name__))

    def expect(self, what, body, kind):
        if body[1] != kind:
            text = body[4:].decode("utf-8", "replace") if body[1] == REFUSED else body[2:].hex()
            raise Failed("%s: reply 0x%02x %s" % (what, body[1], text))
        return body

    def open(self):
        b = self.expect("open", self.ask("open", frame(OPEN)), STATUS)
        if u16(b, 2) != 0:
            raise Failed("open: status %d" % u16(b, 2))

    def question(self, seq, rights):
        """«Вопрос» with nothing on screen: question seq, with rights so far; its time left."""
        b = self.expect("question %d" % seq, self.ask("question %d" % seq, next_frame(0)), QUESTION)
        if u16(b, 2) != seq or u16(b, 4) != rights:
            raise Failed("question %d: asked %d, right %d, not %d and %d" % (seq, u16(b, 2), u16(b, 4), seq, rights))
        return u32(b, 6)

    def answer(self, seq, button, right, rights):
        b = self.expect("answer %d" % seq, self.ask("answer %d" % seq, answer_frame(seq, button)), VERDICT)
        if b[2] != int(right) or b[3] != right_answer(seq) or u16(b, 4) != seq or u16(b, 6) != rights:
            raise Failed("answer %d: verdict %s" % (seq, b[2:].hex()))
        return u32(b, 8)


def buttons(rng):
    """Each question's button, right or wrong at random."""
    out = []
    for k in range(1, QUESTIONS + 1):
        wrong = [b for b in range(1, 6) if b != right_answer(k)]
        out.append(right_answer(k) if rng.random() < 0.5 else rng.choice(wrong))
    return out


def rights_of(pressed, upto):
    return sum(1 for k in range(1, upto + 1) if pressed[k - 1] == right_answer(k))


def first_window(path, uid, k, pressed, report):
    """Answers questions 1..k, tells the time left and when, then waits to be killed."""
    as_account(uid)
    try:
        w = Window(path)
        w.open()
        left = 0
        for seq in range(1, k + 1):
            w.question(seq, rights_of(pressed, seq - 1))
            left = w.answer(seq, pressed[seq - 1], pressed[seq - 1] == right_answer(seq), rights_of(pressed, seq))
        line = "ok %d %.6f" % (left, time.monotonic())
    except (Failed, OSError) as e:
        line = "fail first window: %s" % e
    os.write(report, (line + "\n").encode())
    while True:
        time.sleep(3600)


def second_window(path, uid, k, pressed, left_before, at, report):
    """Goes on at k + 1, checks the time left, finishes, and is refused a second attempt."""
    as_account(uid)
    try:
        w = Window(path)
        w.open()
        left = w.question(k + 1, rights_of(pressed, k))
        expected = left_before - (time.monotonic() - at) * 1000
        if abs(left - expected) > SLACK_MS:
            raise Failed("time left %d ms, expected %d" % (left, expected))
        for seq in range(k + 1, QUESTIONS + 1):
            if seq > k + 1:
                w.question(seq, rights_of(pressed, seq - 1))
            w.answer(seq, pressed[seq - 1], pressed[seq - 1] == right_answer(seq), rights_of(pressed, seq))
        end = w.expect("end", w.ask("end", next_frame(0)), END)
        if u16(end, 2) != QUESTIONS or u16(end, 4) != rights_of(pressed, QUESTIONS) or end[7] != 0:
            raise Failed("end: %s" % end[2:].hex())
        again = w.expect("a second attempt", w.ask("a second attempt", next_frame(0)), REFUSED)
        if again[4:].decode("utf-8", "replace") != ATTEMPTS_USED_UP:
            raise Failed("a second attempt: refused with %r" % again[4:].decode("utf-8", "replace"))
        w.expect("close", w.ask("close", frame(CLOSE)), STATUS)
        line = "ok %.1f" % (left - expected)
    except (Failed, OSError) as e:
        line = "fail: %s" % e
    os.write(report, (line + "\n").encode())


def kept(store, login, rights):
    """What is wrong with the account's attempts in the store, or None."""
    db = sqlite3.connect("file:%s?mode=ro" % store, uri=True, timeout=10)
    try:
        rows = db.execute(
            "SELECT id, asked, right_count, finished FROM attempts WHERE login = ?", (login,)
        ).fetchall()
        running = db.execute("SELECT count(*) FROM running WHERE login = ?", (login,)).fetchone()[0]
        if len(rows) != 1:
            return "%d attempts kept" % len(rows)
        attempt, asked, right, finished = rows[0]
        answers = db.execute(
            "SELECT count(*), sum(is_right) FROM answers WHERE attempt_id = ?", (attempt,)
        ).fetchone()
    finally:
        db.close()
    if running:
        return "%d attempts still running" % running
    if (asked, right, finished) != (QUESTIONS, rights, 1) or answers != (QUESTIONS, rights):
        return "kept %d asked, %d right, finished %d, rows %s; expected %d right" % (
            asked,
            right,
            finished,
            answers,
            rights,
        )
    return None


def kill_window(pid):
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)


def trial(judge, kind, k, uid, rng):
    pressed = buttons(rng)
    report_r, report_w = os.pipe()
    window = forked(lambda: first_window(judge.socket, uid, k, pressed, report_w))
    os.close(report_w)
    line = b""
    while not line.endswith(b"\n"):
        part = os.read(report_r, 4096)
        if not part:
            break
        line += part
    os.close(report_r)
    words = line.decode().split()
    if words[:1] != ["ok"]:
        kill_window(window)
        return line.decode().strip() or "first window: gone", None, None
    left_before, at = int(words[1]), float(words[2])
    restart = None
    if kind == "both":
        kill_window(window)
    if kind != "window":
        judge.kill()
        restart = judge.start()
    if kind != "both":
        kill_window(window)  # for "judge": its connection died with the judge
    time.sleep(rng.uniform(0, PAUSE_S))

    report_r, report_w = os.pipe()
    second = forked(lambda: second_window(judge.socket, uid, k, pressed, left_before, at, report_w))
    os.close(report_w)
    line = read_all(report_r).decode().strip()
    os.close(report_r)
    os.waitpid(second, 0)
    words = line.split()
    if words[:1] != ["ok"]:
        return line or "second window: gone", None, restart
    drift = float(words[1])
    wrong = kept(judge.store, str(uid), rights_of(pressed, QUESTIONS))
    return wrong, drift, restart


def main():
    if os.geteuid() != 0:
        sys.exit("judge-kill: runs as root, to take made-up accounts")
    rng = random.Random(SEED)
    work = tempfile.mkdtemp(prefix="judge-kill-")
    os.chmod(work, 0o755)
    ok = True
    try:
        judge = Judge(JUDGE, os.path.join(work, "judge"), QUESTIONS, "attempts=1")
        with open(judge.test + ".exam.ini", "w") as f:
            f.write("[exam]\ntime=%d\n" % MINUTES)
        plan = [(kind, rng.randint(1, QUESTIONS - 1)) for _ in range(TRIALS) for kind in KINDS]
        results = {kind: [] for kind in KINDS}
        started = time.monotonic()
        for n, (kind, k) in enumerate(plan):
            results[kind].append((k,) + trial(judge, kind, k, 60000 + n, rng))
        wall = time.monotonic() - started
        judge.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print("%d trials of each kill in %.1f s (seed %d): a 20-question test, attempts=1, time=30" % (TRIALS, wall, SEED))
    for kind in KINDS:
        rows = results[kind]
        failures = [(k, why) for k, why, _, _ in rows if why]
        drifts = sorted(abs(d) for _, why, d, _ in rows if not why and d is not None)
        restarts = sorted(r for _, _, _, r in rows if r is not None)
        line = "%-6s trials %d, resumed correctly %d, failures %d" % (kind, len(rows), len(rows) - len(failures), len(failures))
        if drifts:
            line += "; time left off by at most %.1f ms" % drifts[-1]
        if restarts:
            line += "; judge listening again after %.0f ms median, %.0f ms worst" % (
                restarts[len(restarts) // 2] * 1000,
                restarts[-1] * 1000,
            )
        print(line)
        for k, why in failures:
            print("       after answer %d: %s" % (k, why))
        ok = ok and not failures
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
