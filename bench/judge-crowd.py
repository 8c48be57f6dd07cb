#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The judge under a crowd, in four rounds, each judge on a socket and store of its own:
#  1. a hostile crowd, then a class: 1,000 idle connections (250 made-up accounts, 4 each),
#     10 clients sending garbage or huge lengths, one that never reads its replies; then 100
#     pupils, each its own made-up account, play a whole 30-question quiz at once;
#  2. 500 pupils at once open a test and play its first few questions, on a 30-question test,
#     then on a 65,535-question one (about 42 MB): the size of the test should not show in the
#     reply times;
#  3. on the large test, the file rewritten (changed) just before 500 more pupils open it;
#  4. the crowd of round 2 on the large test again, under the service's MemoryMax (512 MiB, of
#     which the judge takes new attempts up to 75 %), the cgroup's memory.current followed
#     from the judge's resident memory through the test build's QUIZ_TEST_CGROUP_ROOT.
# Prints each round's reply times (median, 99th percentile, worst), the large test's against the
# small one's, and the judges' peak memory. Exits 1 when a goal is missed. Runs as root (the
# made-up accounts).
#   python3 bench/judge-crowd.py BUILD/tests/quiz-judge-test
import os
import shutil
import socket
import struct
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # nothing left in the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from judge_wire import (  # noqa: E402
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
    u16,
    write_test,
)

JUDGE = sys.argv[1] if len(sys.argv) > 1 else "build/tests/quiz-judge-test"
PUPILS, QUESTIONS, IDLE_ACCOUNTS = 100, 30, 250
CROWD, LARGE, PLAYED = 500, 65535, 5
WINDOW_WAIT = 5.0  # how long the quiz window waits for a reply before it gives the judge up
MEMORY_MAX = 512 * 1024 * 1024  # debian/velt-quiz.velt-quiz-judge.service


def at(times, p):
    return times[min(len(times) - 1, int(p * len(times)))] * 1000


# Round 1: the hostile crowd and a class.


def pupil(path, uid, out):
    as_account(uid)
    s = connect(path)
    s.settimeout(10)
    times = []

    def ask(data):
        t = time.perf_counter()
        s.sendall(data)
        body = read_frame(s)
        times.append(time.perf_counter() - t)
        return body

    ask(frame(OPEN))
    on_screen = 0
    while True:
        reply = ask(next_frame(on_screen))
        if reply[1] != QUESTION:
            break
        on_screen = u16(reply, 2)
        ask(answer_frame(on_screen, 1))
        on_screen = 0
    ask(frame(CLOSE))
    os.write(out, ("%s\n" % " ".join("%.6f" % t for t in times)).encode())
    # The whole quiz, to its end step.
    return 0 if reply[1] == END and u16(reply, 2) == QUESTIONS else 1


def holder(path, uid, kind, ready):
    as_account(uid)
    conns = []
    try:
        if kind == "idle":
            conns = [connect(path) for _ in range(4)]
        elif kind == "garbage":
            s = connect(path)
            s.sendall(os.urandom(3000))
            conns = [s, connect(path)]
            conns[1].sendall(struct.pack(">I", 0x7FFFFFFF) + b"\x01\x02")
        elif kind == "deaf":
            s = connect(path)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            s.setblocking(False)
            try:
                for _ in range(20000):
                    s.send(frame(OPEN) + frame(CLOSE))
            except BlockingIOError:
                pass
            conns = [s]
    except OSError:
        pass
    os.write(ready, b"x")
    time.sleep(3600)


def hostile_crowd(work):
    judge = Judge(JUDGE, os.path.join(work, "hostile"), QUESTIONS)
    path = judge.socket
    ready_r, ready_w = os.pipe()
    holders = []
    plan = [("idle", 30000 + i) for i in range(IDLE_ACCOUNTS)]
    plan += [("garbage", 31000 + i) for i in range(5)] + [("deaf", 31100)]
    for kind, uid in plan:
        holders.append(forked(lambda kind=kind, uid=uid: holder(path, uid, kind, ready_w)))
    for _ in plan:
        os.read(ready_r, 1)
    time.sleep(1)

    out_r, out_w = os.pipe()
    start = time.perf_counter()
    pupils = [forked(lambda i=i: pupil(path, 40000 + i, out_w)) for i in range(PUPILS)]
    os.close(out_w)
    data = read_all(out_r)  # before the waits: a full pipe would hold the pupils
    failed = sum(1 for pid in pupils if os.waitpid(pid, 0)[1] != 0)
    wall = time.perf_counter() - start
    times = sorted(float(t) for line in data.decode().split("\n") if line for t in line.split())
    peak, now = judge.memory()
    for pid in holders:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    judge.stop()

    print("1. hostile crowd, then %d pupils play a whole %d-question quiz" % (PUPILS, QUESTIONS))
    print("   pupils: %d finished, %d failed, %d replies in %.2f s" % (PUPILS - failed, failed, len(times), wall))
    if not times:
        return False
    print("   reply ms: median %.2f, 99th percentile %.2f, worst %.2f" % (at(times, 0.5), at(times, 0.99), times[-1] * 1000))
    print("   judge memory: peak %d kB, now %d kB" % (peak, now))
    ok = failed == 0 and at(times, 0.99) <= 200 and peak < 64 * 1024
    print("   within 200 ms at the 99th percentile and under 64 MiB: %s" % ("yes" if ok else "NO"))
    return ok


# Rounds 2 to 4: a crowd opening a test at once.


def player(path, uid, ready, go_r, go_w, out):
    """A pupil's window: shows the test, plays its first PLAYED questions, closes."""
    os.close(go_w)
    as_account(uid)
    steps = []
    try:
        s = connect(path)
        s.settimeout(60)
    except OSError as e:
        s = None
        steps.append("FAIL:connect:_" + type(e).__name__)

    def ask(label, data, kind, check=lambda body: True):
        t = time.perf_counter()
        s.sendall(data)
        try:
            body = read_frame(s)
        except socket.timeout:
            raise RuntimeError("%s: no reply in 60 s" % label)
        except (EOFError, OSError) as e:
            raise RuntimeError("%s: connection lost (%s)" % (label, type(e).__name__))
        steps.append("%s:%.6f" % (label, time.perf_counter() - t))
        if body[1] == REFUSED:
            raise RuntimeError("%s: refused «%s»" % (label, body[4:].decode("utf-8", "replace")))
        if body[1] != kind or not check(body):
            raise RuntimeError("%s: reply %s" % (label, body[:12].hex()))
        return body

    os.write(ready, b"x")
    os.read(go_r, 1)  # every pupil at once: the parent closes the pipe
    if s is None:
        os.write(out, (" ".join(steps) + "\n").encode())
        return 0
    try:
        ask("open", frame(OPEN), STATUS, lambda b: b[2:4] == b"\0\0")
        for i in range(1, PLAYED + 1):
            ask("begin" if i == 1 else "next", next_frame(0), QUESTION, lambda b, i=i: u16(b, 2) == i)
            ask("answer", answer_frame(i, 1 + i % 5), VERDICT, lambda b, i=i: u16(b, 4) == i)
        ask("close", frame(CLOSE), STATUS)
        line = " ".join(steps)
    except RuntimeError as e:
        line = " ".join(steps + ["FAIL:" + str(e).replace(" ", "_")])
    os.write(out, (line + "\n").encode())
    return 0


def crowd(judge, first_uid, before=None):
    """CROWD pupils connect, then open the test and play at once; `before` runs just before."""
    ready_r, ready_w = os.pipe()
    go_r, go_w = os.pipe()
    out_r, out_w = os.pipe()
    pids = [
        forked(lambda i=i: player(judge.socket, first_uid + i, ready_w, go_r, go_w, out_w)) for i in range(CROWD)
    ]
    os.close(out_w)
    for _ in range(CROWD):
        os.read(ready_r, 1)
    if before:
        before()
    start = time.perf_counter()
    os.close(go_w)
    data = read_all(out_r)
    wall = time.perf_counter() - start
    for pid in pids:
        os.waitpid(pid, 0)
    for fd in (ready_r, ready_w, go_r, out_r):
        os.close(fd)
    times, by_step, failures = [], {}, {}
    for line in data.decode().split("\n"):
        for item in line.split():
            label, value = item.split(":", 1)
            if label == "FAIL":
                failures[value] = failures.get(value, 0) + 1
            else:
                times.append(float(value))
                by_step.setdefault(label, []).append(float(value))
    times.sort()
    for v in by_step.values():
        v.sort()
    return {"times": times, "by_step": by_step, "failures": failures, "wall": wall, "memory": judge.memory()}


def report(title, r):
    times = r["times"]
    failed = sum(r["failures"].values())
    print(title)
    print("   pupils: %d finished, %d failed, %d replies in %.2f s" % (CROWD - failed, failed, len(times), r["wall"]))
    for reason, n in sorted(r["failures"].items()):
        print("   failed %d: %s" % (n, reason.replace("_", " ")))
    if not times:
        return
    late = sum(1 for t in times if t > WINDOW_WAIT)
    print(
        "   reply ms: median %.2f, 99th percentile %.2f, worst %.2f; past the window's %.0f s wait: %d"
        % (at(times, 0.5), at(times, 0.99), times[-1] * 1000, WINDOW_WAIT, late)
    )
    steps = ("open", "begin", "next", "answer", "close")
    print(
        "   99th percentile by step: %s"
        % ", ".join("%s %.2f" % (s, at(r["by_step"][s], 0.99)) for s in steps if s in r["by_step"])
    )
    print("   judge memory: peak %d kB, now %d kB" % r["memory"])


def crowd_on_sizes(work):
    small = Judge(JUDGE, os.path.join(work, "small"), QUESTIONS)
    small.settle()
    on_small = crowd(small, 50000)
    small.stop()
    report("2. %d pupils open a %d-question test at once and play %d questions" % (CROWD, QUESTIONS, PLAYED), on_small)

    large = Judge(JUDGE, os.path.join(work, "large"), LARGE)
    large.settle()
    on_large = crowd(large, 50000)
    report("   the same crowd on a %d-question test" % LARGE, on_large)

    def rewrite():
        write_test(large.test, LARGE, "Изменённый вопрос")

    rewritten = crowd(large, 51000, rewrite)
    large.stop()
    report("3. the %d-question test rewritten just before %d more pupils open it" % (LARGE, CROWD), rewritten)

    ok = True
    base = at(on_small["times"], 0.99) if on_small["times"] else float("inf")
    for name, r in (("large", on_large), ("rewritten", rewritten)):
        p99 = at(r["times"], 0.99) if r["times"] else float("inf")
        ratio = p99 / base if base > 0 else float("inf")
        good = not r["failures"] and not on_small["failures"] and ratio <= 1.5
        ok = ok and good
        print(
            "   99th percentile, %s test against %d questions: %.2f ms / %.2f ms = %.2fx (goal at most 1.5x): %s"
            % (name, QUESTIONS, p99, base, ratio, "yes" if good else "NO")
        )
    return ok


def crowd_in_memory_limit(work):
    # The judge reads its cgroup's folder from /proc/self/cgroup ("0::/..." under this root).
    cgroup = os.path.join(work, "cgroup")
    with open("/proc/self/cgroup") as f:
        inner = next((line[3:].strip() for line in f if line.startswith("0::")), "/")
    folder = cgroup + inner
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "memory.max"), "w") as f:
        f.write("%d\n" % MEMORY_MAX)

    def account(kb):
        with open(os.path.join(folder, "memory.current.new"), "w") as f:
            f.write("%d\n" % (kb * 1024))
        os.replace(os.path.join(folder, "memory.current.new"), os.path.join(folder, "memory.current"))

    account(0)
    log = os.path.join(work, "limited.log")
    judge = Judge(JUDGE, os.path.join(work, "limited"), LARGE, env={"QUIZ_TEST_CGROUP_ROOT": cgroup}, log=log)
    done = threading.Event()

    def follow():
        while not done.wait(0.005):
            try:
                account(judge.memory()[1])
            except OSError:
                pass

    follower = threading.Thread(target=follow)
    follower.start()
    judge.settle()
    try:
        limited = crowd(judge, 50000)
    finally:
        done.set()
        follower.join()
        judge.stop()
    report(
        "4. the crowd on the %d-question test under a memory limit of %d MiB" % (LARGE, MEMORY_MAX >> 20),
        limited,
    )
    with open(log, encoding="utf-8", errors="replace") as f:
        logged = f.read().splitlines()
    refusals = sum(1 for line in logged if "of the memory limit in use" in line)
    print("   the judge logged %d lines, %d of them a new attempt refused near the limit" % (len(logged), refusals))
    ok = not limited["failures"]
    print("   every pupil began an attempt: %s" % ("yes" if ok else "NO"))
    return ok


def main():
    if os.geteuid() != 0:
        sys.exit("judge-crowd: runs as root, to take made-up accounts")
    work = tempfile.mkdtemp(prefix="judge-crowd-")
    os.chmod(work, 0o755)
    try:
        ok = hostile_crowd(work)
        ok = crowd_on_sizes(work) and ok
        ok = crowd_in_memory_limit(work) and ok
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
