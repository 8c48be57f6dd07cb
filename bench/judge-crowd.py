#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The judge under a hostile crowd, then a class: starts quiz-judge on a socket of its own, opens
# 1,000 idle connections (250 made-up accounts, 4 each), 10 clients sending garbage or huge
# lengths, one that never reads its replies; then 100 pupils, each its own made-up account,
# play a whole 30-question quiz at once. Prints the pupils' reply times (median, 99th
# percentile, worst) and the judge's peak memory. Runs as root (the made-up accounts).
#   python3 bench/judge-crowd.py BUILD/quiz-judge-test
import os
import socket
import struct
import subprocess
import sys
import tempfile
import time

JUDGE = sys.argv[1] if len(sys.argv) > 1 else "build/tests/quiz-judge-test"
PUPILS, QUESTIONS, IDLE_ACCOUNTS = 100, 30, 250


def frame(kind, body=b""):
    payload = bytes([1, kind]) + body
    return struct.pack(">I", len(payload)) + payload


def record(k):
    def text(s, size):
        b = s.encode("cp1251")[:size]
        return bytes([len(b)]) + b + bytes(size - len(b))

    lines = b"".join(text(t, 70) for t in (f"Вопрос {k}", "", "", ""))
    answers = b"".join(text(t, 70) for t in ("один", "два", "три", "четыре", "пять"))
    rec = lines + answers + bytes([1 + k % 5])
    return rec + bytes(640 - len(rec))


def read_frame(s):
    head = b""
    while len(head) < 4:
        part = s.recv(4 - len(head))
        if not part:
            raise EOFError
        head += part
    (n,) = struct.unpack(">I", head)
    body = b""
    while len(body) < n:
        part = s.recv(n - len(body))
        if not part:
            raise EOFError
        body += part
    return body


def as_account(uid):
    os.setgroups([])
    os.setgid(uid)
    os.setuid(uid)


def connect(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    return s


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

    ask(frame(0x01))
    while True:
        reply = ask(frame(0x02))
        if reply[1] != 0x82:
            break
        ask(frame(0x03, bytes([1])))
    ask(frame(0x04))
    os.write(out, ("%s\n" % " ".join("%.6f" % t for t in times)).encode())
    os._exit(0)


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
                    s.send(frame(0x01) + frame(0x04))
            except BlockingIOError:
                pass
            conns = [s]
    except OSError:
        pass
    os.write(ready, b"x")
    time.sleep(3600)


def main():
    if os.geteuid() != 0:
        sys.exit("judge-crowd: runs as root, to take made-up accounts")
    work = tempfile.mkdtemp(prefix="judge-crowd-")
    os.chmod(work, 0o755)
    os.mkdir(os.path.join(work, "class"), 0o700)
    with open(os.path.join(work, "class", "tovi.rec"), "wb") as f:
        f.write(b"".join(record(k) for k in range(1, QUESTIONS + 1)))
    ini = os.path.join(work, "quiz.ini")
    with open(ini, "w") as f:
        f.write("[questions]\nfolder=%s/class\n" % work)
    path = os.path.join(work, "judge.sock")
    env = dict(os.environ, QUIZ_TEST_SETTINGS_FILE=ini)
    judge = subprocess.Popen([JUDGE, "--listen", path, "--store", os.path.join(work, "results.sqlite")], env=env)
    while not os.path.exists(path):
        time.sleep(0.01)

    ready_r, ready_w = os.pipe()
    holders = []
    plan = [("idle", 30000 + i) for i in range(IDLE_ACCOUNTS)]
    plan += [("garbage", 31000 + i) for i in range(5)] + [("deaf", 31100)]
    for kind, uid in plan:
        pid = os.fork()
        if pid == 0:
            holder(path, uid, kind, ready_w)
        holders.append(pid)
    for _ in plan:
        os.read(ready_r, 1)
    time.sleep(1)

    out_r, out_w = os.pipe()
    start = time.perf_counter()
    pupils = []
    for i in range(PUPILS):
        pid = os.fork()
        if pid == 0:
            pupil(path, 40000 + i, out_w)
        pupils.append(pid)
    failed = sum(1 for pid in pupils if os.waitpid(pid, 0)[1] != 0)
    wall = time.perf_counter() - start
    os.close(out_w)
    data = b""
    while True:
        part = os.read(out_r, 65536)
        if not part:
            break
        data += part
    times = sorted(float(t) for line in data.decode().split("\n") if line for t in line.split())
    with open("/proc/%d/status" % judge.pid) as f:
        status = dict(line.split(":", 1) for line in f if ":" in line)
    for pid in holders:
        os.kill(pid, 9)
        os.waitpid(pid, 0)
    judge.terminate()
    judge.wait()
    subprocess.run(["rm", "-rf", work])

    def at(p):
        return times[min(len(times) - 1, int(p * len(times)))] * 1000

    print("pupils: %d finished, %d failed, %d replies in %.2f s" % (PUPILS - failed, failed, len(times), wall))
    print("reply ms: median %.2f, 99th percentile %.2f, worst %.2f" % (at(0.5), at(0.99), times[-1] * 1000))
    print("judge memory: peak %s, now %s" % (status["VmHWM"].strip(), status["VmRSS"].strip()))
    ok = failed == 0 and at(0.99) <= 200 and int(status["VmHWM"].split()[0]) < 64 * 1024
    print("within 200 ms at the 99th percentile and under 64 MiB: %s" % ("yes" if ok else "NO"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
