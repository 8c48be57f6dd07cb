# SPDX-License-Identifier: GPL-3.0-or-later
# What the judge's benchmarks share: its frames (docs/protocol.md, version 2), a test of
# numbered questions, quiz-judge on a socket of its own, and pupils as child processes of
# made-up accounts.
import os
import socket
import struct
import subprocess
import sys
import time

VERSION = 2
OPEN, NEXT, ANSWER, CLOSE, CLOCK = 0x01, 0x02, 0x03, 0x04, 0x06
STATUS, QUESTION, VERDICT, END, REFUSED, ERROR, TIME_LEFT = 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87
ATTEMPTS_USED_UP = "Все попытки для этого теста уже использованы. Обратитесь к учителю."


def frame(kind, body=b""):
    payload = bytes([VERSION, kind]) + body
    return struct.pack(">I", len(payload)) + payload


def next_frame(on_screen):
    """«Вопрос» with the number of the question on screen and not answered (0: none)."""
    return frame(NEXT, struct.pack(">H", on_screen))


def answer_frame(seq, button):
    return frame(ANSWER, struct.pack(">HB", seq, button))


def read_frame(s):
    """The next frame's body (version, type, fields); EOFError when the judge hung up."""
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


def u16(body, at):
    return struct.unpack(">H", body[at : at + 2])[0]


def u32(body, at):
    return struct.unpack(">I", body[at : at + 4])[0]


def right_answer(k):
    """The right answer of question k of write_test's tests."""
    return 1 + k % 5


def record(k, first="Вопрос"):
    def text(s, size):
        b = s.encode("cp1251")[:size]
        return bytes([len(b)]) + b + bytes(size - len(b))

    lines = b"".join(text(t, 70) for t in (f"{first} {k}", "", "", ""))
    answers = b"".join(text(t, 70) for t in ("один", "два", "три", "четыре", "пять"))
    rec = lines + answers + bytes([right_answer(k)])
    return rec + bytes(640 - len(rec))


def write_test(path, count, first="Вопрос"):
    with open(path, "wb") as f:
        for start in range(1, count + 1, 4096):
            f.write(b"".join(record(k, first) for k in range(start, min(count, start + 4095) + 1)))


def as_account(uid):
    os.setgroups([])
    os.setgid(uid)
    os.setuid(uid)


def connect(path):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.connect(path)
    return s


def forked(body):
    """Runs body() in a child process, which never returns into the caller's code; its exit
    code is what body returns (0 for None), 1 when it raised."""
    pid = os.fork()
    if pid == 0:
        code = 1
        try:
            code = body() or 0
        except BaseException as e:  # noqa: B036 - the child reports and ends here, whatever it was
            sys.stderr.write("judge bench: child: %r\n" % (e,))
        finally:
            os._exit(code)
    return pid


def read_all(fd):
    data = b""
    while True:
        part = os.read(fd, 65536)
        if not part:
            return data
        data += part


def listening(path):
    """Whether a socket listens at path, from the kernel's table (no connection of our own,
    which the judge would count among its clients), and is open to every account."""
    with open("/proc/net/unix") as table:
        for line in table:
            fields = line.split()
            # Num RefCount Protocol Flags Type St Inode Path; Flags 00010000: accepting.
            if len(fields) >= 8 and fields[7] == path and fields[3] == "00010000":
                try:
                    return os.stat(path).st_mode & 0o777 == 0o666
                except FileNotFoundError:
                    return False
    return False


class Judge:
    """quiz-judge on a socket of its own in a folder every account may enter, over a questions
    folder of mode 0700 that only root (the judge here) may read. It may be killed and started
    again over the same store, as systemd does after a crash."""

    def __init__(self, program, folder, count, exam="", env=None, log=None):
        self.program = program
        self.env = env or {}
        self.log = log  # a file for what it writes on stderr, else the caller's
        self.dir = folder
        os.mkdir(self.dir, 0o755)
        os.chmod(self.dir, 0o755)
        self.folder = os.path.join(self.dir, "class")
        os.mkdir(self.folder, 0o700)
        self.test = os.path.join(self.folder, "tovi.rec")
        write_test(self.test, count)
        self.written = time.time()
        self.ini = os.path.join(self.dir, "quiz.ini")
        with open(self.ini, "w") as f:
            f.write("[questions]\nfolder=%s\n" % self.folder)
            if exam:
                f.write("[exam]\n%s\n" % exam)
        self.socket = os.path.join(self.dir, "judge.sock")
        self.store = os.path.join(self.dir, "results.sqlite")
        self.process = None
        self.start()

    def start(self):
        """Starts it and waits until it listens; returns the seconds that took."""
        began = time.monotonic()
        env = dict(os.environ, QUIZ_TEST_SETTINGS_FILE=self.ini, **self.env)
        log = open(self.log, "ab") if self.log else None
        self.process = subprocess.Popen(
            [self.program, "--listen", self.socket, "--store", self.store], env=env, stderr=log
        )
        if log:
            log.close()
        while not listening(self.socket):
            if self.process.poll() is not None:
                sys.exit("judge bench: the judge ended at its start (%d)" % self.process.returncode)
            if time.monotonic() - began > 30:
                sys.exit("judge bench: the judge does not listen after 30 s")
            time.sleep(0.002)
        return time.monotonic() - began

    def kill(self):
        """SIGKILL, as a crash or a power cut; waits until it is gone."""
        self.process.kill()
        self.process.wait(30)

    def memory(self):
        """Peak and current resident memory, kB."""
        with open("/proc/%d/status" % self.process.pid) as f:
            status = dict(line.split(":", 1) for line in f if ":" in line)
        return int(status["VmHWM"].split()[0]), int(status["VmRSS"].split()[0])

    def settle(self):
        # The judge reads a test written in the last two seconds afresh at every show.
        time.sleep(max(0.0, self.written + 3 - time.time()))

    def stop(self):
        self.process.terminate()
        self.process.wait(120)
