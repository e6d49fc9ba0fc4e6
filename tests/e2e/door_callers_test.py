#!/usr/bin/env python3
"""The door without a BBS as production runs it: callers through systemd's socket
activation (systemd-socket-activate --accept --inetd, as a socket unit with Accept=yes)
on 127.0.0.1, telnet and rlogin, a whole application each, the busy lines; and the
shipped deployment files checked by the tools that read them (systemd-analyze verify,
sshd -t / -T) and their command lines by morvadoor's own parser.

Usage: door_callers_test.py MORVADOOR SOURCE_DIR [TEST...] (TEST: a class or
Class.test_name, as unittest names them). Without systemd's or OpenSSH's tools it
skips (77), except under CI (CI set), where that is a failure.
"""
import fcntl
import os
import pty
import pwd
import select
import signal
import struct
import termios
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

DEADLINE = 120  # seconds for anything to happen on a loaded machine
FIELD_WIDTHS = [26, 2, 26, 20, 20, 26, 26, 61, 3, 3, 1, 17, 17, 32, 4, 4, 22, 22, 22, 76, 76, 76, 76, 76]
SSHD = "/usr/sbin/sshd"


def in_ci():
    return os.environ.get("CI", "") not in ("", "0", "false")


def artist_answers(tag):
    answers = []
    for i, width in enumerate(FIELD_WIDTHS, 1):
        s = f"{tag} {i} "
        while len(s) < width:
            s += chr(ord("a") + len(s) % 26)
        answers.append(s[:width])
    answers[1] = "KR"
    answers[10] = "Y"
    return answers


def wait_for(condition, what):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        if condition():
            return
        time.sleep(0.05)
    raise AssertionError(f"no {what} in {DEADLINE} seconds")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Listener:
    """systemd-socket-activate on a free 127.0.0.1 port, morvadoor per connection."""

    def __init__(self, work, args):
        self.port = free_port()
        self.log = os.path.join(work, f"activate-{self.port}.log")
        with open(self.log, "wb") as log:
            self.proc = subprocess.Popen(
                ["systemd-socket-activate", "-l", f"127.0.0.1:{self.port}", "--accept", "--inetd", MORVADOOR] + args,
                stdout=subprocess.DEVNULL, stderr=log, stdin=subprocess.DEVNULL)
        wait_for(lambda: "Listening on" in self.text(), "listening socket")

    def text(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def statuses(self):
        return [int(n) for n in re.findall(r"died with code (\d+)", self.text())]

    def wait_statuses(self, count):
        wait_for(lambda: len(self.statuses()) >= count, f"{count} ended doors")
        return self.statuses()

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=DEADLINE)


class Caller:
    def __init__(self, port, opening=b""):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
        self.sock.setblocking(False)
        self.got = b""
        self.closed = False
        if opening:
            self.sock.sendall(opening)

    def pump(self):
        try:
            while True:
                b = self.sock.recv(65536)
                if not b:
                    self.closed = True
                    return
                self.got += b
        except BlockingIOError:
            pass
        except ConnectionResetError:
            self.closed = True

    def wait_text(self, text):
        def seen():
            self.pump()
            return text in self.got
        wait_for(seen, repr(text))

    def wait_closed(self):
        def gone():
            self.pump()
            return self.closed
        wait_for(gone, "end of the connection")

    def send(self, data):
        self.sock.setblocking(True)
        self.sock.sendall(data)
        self.sock.setblocking(False)

    def close(self):
        self.sock.close()


def start_on_pty(command, rows):
    """`command` on a new pseudo-terminal of 80 x `rows`: (the test's end, the process)."""
    main, sub = pty.openpty()
    fcntl.ioctl(sub, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
    proc = subprocess.Popen(command, stdin=sub, stdout=sub, stderr=sub, start_new_session=True)
    os.close(sub)
    return main, proc


def read_pty_until(main, got, condition, what):
    """Gathers what comes on the pseudo-terminal `main` into `got` until `condition`."""
    def check():
        while select.select([main], [], [], 0)[0]:
            try:
                chunk = os.read(main, 65536)
            except OSError:  # the client is gone
                break
            if not chunk:
                break
            got.extend(chunk)
        return condition()
    wait_for(check, what)


def type_application(fd, answers, enter):
    """From the title menu: the artist form, each answer and Enter (the last one saves)."""
    os.write(fd, enter + enter.join(a.encode() for a in answers) + enter)


def expect_record(test, path, answers):
    with open(path, "rb") as f:
        record = f.read()
    test.assertEqual(2000, len(record))
    for i, a in enumerate(answers):
        test.assertEqual(a.encode(), record[i * 80:i * 80 + len(a)])


def log_entries(inbox):
    path = os.path.join(inbox, "applications.log")
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f]


class SocketActivated(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="door-callers-")
        self.inbox = os.path.join(self.work, "inbox")
        os.mkdir(self.inbox)
        self.listeners = []

    def tearDown(self):
        for l in self.listeners:
            l.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def listen(self, *args):
        l = Listener(self.work, list(args))
        self.listeners.append(l)
        return l

    def apply(self, kind, opening, enter, alias):
        l = self.listen("--caller", kind, "--inbox", self.inbox, "--nodes", "4", "--per-address", "0", "applicant")
        c = Caller(l.port, opening)
        c.wait_text(b"A R T I S T")
        answers = artist_answers(kind)
        c.send(enter + enter.join(a.encode() for a in answers) + enter)
        wait_for(lambda: os.path.exists(os.path.join(self.inbox, "KR-art.APP")), "saved application")
        c.send(b"\x1b")
        c.wait_closed()
        c.close()
        self.assertEqual([0], l.wait_statuses(1), l.text())
        with open(os.path.join(self.inbox, "KR-art.APP"), "rb") as f:
            record = f.read()
        self.assertEqual(2000, len(record))
        for i, a in enumerate(answers):
            self.assertEqual(a.encode(), record[i * 80:i * 80 + len(a)])
        entries = log_entries(self.inbox)
        self.assertEqual(1, len(entries), entries)
        self.assertEqual(["1", alias, "", "KR-art.APP", "127.0.0.1"], entries[0][1:])
        # The node's lock is let go with the process.
        with open(os.path.join(self.inbox, ".nodes", "1"), "rb") as node:
            fcntl.flock(node, fcntl.LOCK_EX | fcntl.LOCK_NB)

    def test_telnet_caller_applies(self):
        self.apply("telnet", b"", b"\r\0", "")

    def test_rlogin_caller_applies_named_by_the_opening(self):
        self.apply("rlogin", b"\0secret\0[KEL]Kermit\0ansi-bbs/38400\0", b"\r", "[KEL]Kermit")

    def turned_away(self, listener, opening, status):
        """With one caller on, the next gets the busy line and the door `status`."""
        first = Caller(listener.port, opening)
        first.wait_text(b"A R T I S T")
        second = Caller(listener.port, opening)
        second.wait_closed()
        self.assertIn(b"All lines are busy; please call again later.\r\n", second.got)
        self.assertNotIn(b"A R T I S T", second.got)
        second.close()
        self.assertEqual([status], listener.wait_statuses(1), listener.text())
        return first

    def test_busy_lines_and_a_freed_node(self):
        for kind, opening in (("telnet", b""), ("rlogin", b"\0a\0b\0ansi/9600\0")):
            with self.subTest(kind):
                inbox = os.path.join(self.work, kind)
                os.mkdir(inbox)
                # One line: the second caller is turned away (69).
                l = self.listen("--caller", kind, "--inbox", inbox, "--nodes", "1", "--per-address", "0", "applicant")
                first = self.turned_away(l, opening, 69)
                # The first hangs up: its node is free for the next.
                first.close()
                self.assertEqual([69, 74], l.wait_statuses(2), l.text())
                third = Caller(l.port, opening)
                third.wait_text(b"A R T I S T")
                third.close()
                l.wait_statuses(3)
                # Lines to spare, one per address: the second from 127.0.0.1 is refused (68).
                l = self.listen("--caller", kind, "--inbox", inbox, "--nodes", "3", "--per-address", "1", "applicant")
                self.turned_away(l, opening, 68).close()
                l.wait_statuses(2)
                self.assertEqual([], log_entries(inbox))

    def save_through(self, listener, tag):
        """A telnet caller who types a whole application, the last Enter saving it."""
        c = Caller(listener.port)
        c.wait_text(b"A R T I S T")
        c.send(b"\r\0" + b"\r\0".join(a.encode() for a in artist_answers(tag)) + b"\r\0")
        return c

    def test_caps_refuse_saves_with_a_line_a_log_line_and_nothing_saved(self):
        full = b"Not saved: the inbox is full. Please call again later.\r\n"
        cases = (
            ("saves per address", ["--saves-per-address", "2"], 2, 5,
             b"Not saved: no more applications from your address today. Please call tomorrow.\r\n",
             "refused:saves-per-address"),
            ("applications held", ["--saves-per-address", "0", "--max-applications", "1"], 1, 5, full,
             "refused:max-applications"),
            ("free space", ["--min-free-mb", "1000000000"], 0, 101, full, "refused:min-free-mb"),
        )
        for what, caps, allowed, status, line, field in cases:
            with self.subTest(what):
                inbox = os.path.join(self.work, field.split(":")[1])
                os.mkdir(inbox)
                l = self.listen("--caller", "telnet", "--inbox", inbox, "--per-address", "0", *caps, "applicant")
                for n in range(allowed):
                    c = self.save_through(l, f"ok{n}")
                    wait_for(lambda: len(self.applications(inbox)) == n + 1, f"saved application {n + 1}")
                    c.send(b"\x1b")
                    c.wait_closed()
                    c.close()
                    self.assertEqual([0] * (n + 1), l.wait_statuses(n + 1), l.text())
                before = self.applications(inbox)
                c = self.save_through(l, "refused")
                c.wait_closed()
                c.close()
                self.assertEqual([0] * allowed + [status], l.wait_statuses(allowed + 1), l.text())
                self.assertIn(b"Runtime error %d at SaveApplication." % status, c.got)
                self.assertTrue(c.got.endswith(line), c.got[-200:])
                self.assertEqual(before, self.applications(inbox))
                self.assertEqual([], [e for e in os.listdir(inbox) if e.startswith(".morva-save-")])
                entries = log_entries(inbox)
                self.assertEqual(allowed + 1, len(entries), entries)
                self.assertTrue(all(len(e) == 6 for e in entries[:-1]), entries)
                self.assertEqual(["1", "", "", "KR-art.APP", "127.0.0.1", field], entries[-1][1:])

    def applications(self, inbox):
        """The inbox's applications with their contents: all but the log and hidden files."""
        found = {}
        for name in os.listdir(inbox):
            if name != "applications.log" and not name.startswith("."):
                with open(os.path.join(inbox, name), "rb") as f:
                    found[name] = f.read()
        return found

    def test_rlogin_openings_that_are_none(self):
        l = self.listen("--caller", "rlogin", "--inbox", self.inbox, "applicant")
        for n, opening in enumerate([b"karl\0karl\0xterm\0", b"\0" + b"u" * 500, b"\0a\0b\0x\x1b[2J\0"], 1):
            c = Caller(l.port, opening)
            c.wait_closed()
            self.assertEqual(b"", c.got)  # not even the zero byte of an answer
            c.close()
            self.assertEqual([67] * n, l.wait_statuses(n), l.text())
        # In the other field order, a door network's name is taken as well.
        c = Caller(l.port, b"\0[KEL]Kermit\0secret\0ansi-bbs/38400\0")
        c.wait_text(b"A R T I S T")
        self.assertEqual(b"\0", c.got[:1])
        c.close()


class OpenSsh(unittest.TestCase):
    """A real sshd on 127.0.0.1 with the shipped snippet: scripts/door-demo --ssh."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="door-ssh-")
        self.inbox = os.path.join(self.work, "inbox")
        os.mkdir(self.inbox)
        self.port = free_port()
        self.log = os.path.join(self.work, "demo.log")
        build = os.path.dirname(os.path.dirname(os.path.dirname(MORVADOOR)))
        # A door that waits for the terminal's answers as long as they take (the wait
        # ends with the answer), for the test that answers: no race with a loaded machine.
        env = dict(os.environ)
        if self._testMethodName == "test_the_callers_terminal_chooses_the_characters":
            env["MORVA_TERM_QUERY_MS"] = "10000"
        with open(self.log, "wb") as log:
            self.demo = subprocess.Popen(
                [os.path.join(SOURCE, "scripts", "door-demo"), "--ssh", "--build", build, "--port", str(self.port),
                 "--inbox", self.inbox, "--per-address", "4"],
                stdout=subprocess.PIPE, stderr=log, stdin=subprocess.DEVNULL, text=True, env=env)
        line = self.demo.stdout.readline()
        self.assertIn("ssh -tt", line, self.text())
        self.ssh = line.split("door-demo: ", 1)[1].split() + ["-F", "/dev/null", "-o", "BatchMode=yes",
                                                             "-o", "LogLevel=ERROR"]
        wait_for(lambda: "Server listening" in self.text(), "listening sshd")

    def tearDown(self):
        # A client left by a failed check is ended here, not left to the machine.
        if getattr(self, "client", None) and self.client.poll() is None:
            self.client.kill()
            self.client.wait(timeout=DEADLINE)
        self.demo.send_signal(signal.SIGINT)
        self.demo.wait(timeout=DEADLINE)
        self.demo.stdout.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def text(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def start_ssh(self, rows=25, command=None):
        """ssh -tt on a pseudo-terminal of 80 x `rows` of the test's; its bytes gather in self.got."""
        self.main, self.client = start_on_pty(command or self.ssh, rows)
        self.got = bytearray()

    def read_until(self, condition, what):
        read_pty_until(self.main, self.got, condition, what)

    def node_free(self):
        try:
            with open(os.path.join(self.inbox, ".nodes", "1"), "rb") as node:
                fcntl.flock(node, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return True
        except BlockingIOError:
            return False

    def test_an_application_over_ssh_with_the_callers_address(self):
        # 80x25, and 80x24 (the default of most ssh clients: 24 of the rows, those
        # around the cursor, with a note once that one is hidden).
        for rows, saved in ((25, "KR-art.APP"), (24, "KR-art-2.APP")):
            with self.subTest(rows=rows):
                self.start_ssh(rows)
                self.read_until(lambda: b"A R T I S T" in self.got, "title menu")
                answers = artist_answers(f"ssh{rows}")
                type_application(self.main, answers, b"\r")
                self.read_until(lambda: os.path.exists(os.path.join(self.inbox, saved)), "saved application")
                os.write(self.main, b"\x1b")
                self.read_until(lambda: self.client.poll() is not None, "end of ssh")
                os.close(self.main)
                self.assertEqual(0, self.client.wait(timeout=DEADLINE), self.text())
                self.assertEqual(rows == 24, b"24 of the screen's 25 rows shown" in self.got)
                expect_record(self, os.path.join(self.inbox, saved), answers)
                entries = log_entries(self.inbox)
                self.assertEqual(["1", "", "", saved, "127.0.0.1"], entries[-1][1:])
        self.assertEqual(2, len(log_entries(self.inbox)))

    def test_the_callers_terminal_chooses_the_characters(self):
        # The snippet gives no --charset: a terminal that answers nothing (this test's, at
        # first) gets UTF-8, one that answers as a BBS terminal program (CTerm, too old
        # for sixel: half blocks) code page 437. The title picture's half blocks tell.
        cases = (("no answer", None, b"\xe2\x96\x80", b"\xdf"),
                 ("a CTerm", b"\x1b[=67;84;101;114;109;1;100c", b"\xdf", b"\xe2\x96\x80"))
        for name, answer, drawn, never in cases:
            with self.subTest(name):
                self.start_ssh()
                if answer:
                    # Asked once at the start, the device attributes last.
                    self.read_until(lambda: b"\x1b[c" in self.got, "the door's questions")
                    os.write(self.main, answer)
                self.read_until(lambda: b"A R T I S T" in self.got and drawn in self.got, "title picture")
                self.assertNotIn(never, self.got)
                os.write(self.main, b"\x1b")
                self.read_until(lambda: self.client.poll() is not None, "end of ssh")
                os.close(self.main)
                self.assertEqual(0, self.client.wait(timeout=DEADLINE), self.text())

    def test_ctrl_c_and_a_dropped_connection_leave_no_file_and_no_node(self):
        answers = artist_answers("gone")
        for how in ("ctrl+c", "dropped"):
            with self.subTest(how):
                self.start_ssh()
                self.read_until(lambda: b"A R T I S T" in self.got, "title menu")
                # All but the last answer's Enter: the form is full, not saved.
                os.write(self.main, b"\r" + b"\r".join(a.encode() for a in answers))
                self.read_until(lambda: answers[-1][-8:].encode() in self.got, "the last answer's echo")
                self.assertFalse(self.node_free())
                if how == "ctrl+c":
                    os.write(self.main, b"\x03")
                    self.read_until(lambda: self.client.poll() is not None, "end of ssh")
                else:
                    self.client.kill()
                    self.client.wait(timeout=DEADLINE)
                os.close(self.main)
                wait_for(self.node_free, "node 1 let go")
                self.assertEqual([".nodes"], os.listdir(self.inbox))

    def test_ssh_without_a_terminal_is_refused_with_its_line(self):
        command = [a for a in self.ssh if a != "-tt"] + ["-T"]
        r = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=DEADLINE)
        self.assertEqual(71, r.returncode, r.stderr)
        self.assertEqual(b"\r\nThis door needs a terminal: call with ssh -t (or a terminal of your own).\r\n", r.stdout)
        self.assertNotIn(b"morvadoor", r.stderr)
        self.assertEqual([], os.listdir(self.inbox))


class EmptyPassword(unittest.TestCase):
    """The shipped snippet as it is (`Match User apply`) under a private sshd with PAM, as
    Debian runs it: a caller logs in as `apply` with no password and no key, and gets
    the door; another account with an empty password does not get in. The accounts
    exist only in a mount namespace of the sshd's own, over copies of /etc/passwd,
    /etc/shadow and /etc/group (the host's are not touched)."""

    UID = 61234  # for `apply` (and the next for `other`), free on the host

    def setUp(self):
        if os.getuid() != 0 or not shutil.which("unshare"):
            self.skipTest("needs root and unshare for the accounts' mount namespace")
        for uid in (self.UID, self.UID + 1):
            try:
                pwd.getpwuid(uid)
            except KeyError:
                continue
            self.skipTest(f"user id {uid} is taken on this host")
        self.work = tempfile.mkdtemp(prefix="door-nopass-")
        os.chmod(self.work, 0o711)  # the door, as `apply`, reaches its inbox and home
        self.inbox = os.path.join(self.work, "inbox")
        home = os.path.join(self.work, "home")
        for d in (self.inbox, home):
            os.mkdir(d, 0o750)
            os.chown(d, self.UID, self.UID)
        files = {}
        for name in ("passwd", "shadow", "group"):
            with open(f"/etc/{name}") as f:
                text = f.read()
            text = "".join(l for l in text.splitlines(True) if not l.startswith(("apply:", "other:")))
            if not text.endswith("\n"):
                text += "\n"
            for user, uid in (("apply", self.UID), ("other", self.UID + 1)):
                # The account as docs/door.md makes it: `useradd ... --shell /bin/sh apply`, `passwd -d apply`.
                text += {"passwd": f"{user}:x:{uid}:{uid}::{home}:/bin/sh\n",
                         "shadow": f"{user}::19000:0:99999:7:::\n",
                         "group": f"{user}:x:{uid}:\n"}[name]
            files[name] = os.path.join(self.work, name)
            with open(files[name], "w") as f:
                f.write(text)
        os.chmod(files["shadow"], 0o640)
        key = os.path.join(self.work, "host_key")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        with open(os.path.join(SOURCE, "deployment", "sshd", "morva-apply.conf")) as f:
            snippet = substituted(f.read(), self.inbox)
        with open(os.path.join(self.work, "morva-apply.conf"), "w") as f:
            f.write(snippet)
        self.port = free_port()
        config = os.path.join(self.work, "sshd_config")
        with open(config, "w") as f:
            f.write(f"ListenAddress 127.0.0.1:{self.port}\nHostKey {key}\nPidFile {self.work}/sshd.pid\n"
                    f"UsePAM yes\nKbdInteractiveAuthentication no\nInclude {self.work}/morva-apply.conf\n")
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        binds = " && ".join(f"mount --bind {files[n]} /etc/{n}" for n in files)
        self.log = os.path.join(self.work, "sshd.log")
        with open(self.log, "wb") as log:
            self.sshd = subprocess.Popen(
                ["unshare", "--mount", "--propagation", "private", "sh", "-c", f"{binds} && exec {SSHD} -D -e -f {config}"],
                stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        wait_for(lambda: "Server listening" in self.text() or self.sshd.poll() is not None, "listening sshd")
        self.assertIsNone(self.sshd.poll(), self.text())

    def tearDown(self):
        self.sshd.terminate()
        self.sshd.wait(timeout=DEADLINE)
        shutil.rmtree(self.work, ignore_errors=True)

    def text(self):
        with open(self.log, errors="replace") as f:
            return f.read()

    def ssh(self, user):
        # No key offered, and no prompt answered (BatchMode): only a login that needs no
        # password at all gets in.
        return ["ssh", "-tt", "-F", "/dev/null", "-o", "BatchMode=yes", "-o", "PubkeyAuthentication=no",
                "-o", "UserKnownHostsFile=/dev/null", "-o", "StrictHostKeyChecking=no", "-o", "LogLevel=ERROR",
                "-p", str(self.port), f"{user}@127.0.0.1"]

    def test_apply_logs_in_without_a_password_and_gets_the_door(self):
        main, client = start_on_pty(self.ssh("apply"), 25)
        self.addCleanup(lambda: client.poll() is None and (client.kill(), client.wait(timeout=DEADLINE)))
        got = bytearray()
        read_pty_until(main, got, lambda: b"A R T I S T" in got or client.poll() is not None, "title menu")
        self.assertIn(b"A R T I S T", got, self.text())
        answers = artist_answers("nopass")
        type_application(main, answers, b"\r")
        saved = os.path.join(self.inbox, "KR-art.APP")
        read_pty_until(main, got, lambda: os.path.exists(saved), "saved application")
        os.write(main, b"\x1b")
        read_pty_until(main, got, lambda: client.poll() is not None, "end of ssh")
        os.close(main)
        self.assertEqual(0, client.wait(timeout=DEADLINE), self.text())
        expect_record(self, saved, answers)
        # Saved by the door running as `apply`, not as root.
        self.assertEqual(self.UID, os.stat(saved).st_uid)
        self.assertEqual(["1", "", "", "KR-art.APP", "127.0.0.1"], log_entries(self.inbox)[0][1:])

    def test_another_account_with_an_empty_password_is_refused(self):
        r = subprocess.run(self.ssh("other") + ["true"], stdin=subprocess.DEVNULL, capture_output=True,
                           timeout=DEADLINE)
        self.assertEqual(255, r.returncode, r.stderr)
        self.assertIn(b"Permission denied", r.stderr)


def substituted(text, inbox):
    return text.replace("/usr/bin/morvadoor", MORVADOOR).replace("/var/lib/morva/inbox", inbox)


class DeploymentFiles(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="door-deployment-")
        self.deploy = os.path.join(SOURCE, "deployment")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def door_accepts(self, command, kind):
        """The shipped command line runs as far as its caller: its options all parse."""
        args = command.split()
        self.assertEqual(MORVADOOR, args[0])
        r = subprocess.run(args, stdin=subprocess.DEVNULL, capture_output=True, timeout=DEADLINE)
        if kind == "stdio":
            self.assertEqual(71, r.returncode, r.stderr)
            self.assertIn(b"This door needs a terminal", r.stdout)
        else:
            self.assertEqual(64, r.returncode, r.stderr)
            self.assertIn(b"needs a connected socket", r.stderr)

    def test_systemd_units_verify(self):
        units = os.path.join(self.work, "units")
        os.mkdir(units)
        user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
        for name in os.listdir(os.path.join(self.deploy, "systemd")):
            with open(os.path.join(self.deploy, "systemd", name)) as f:
                text = substituted(f.read(), self.work)
            text = text.replace("User=apply", f"User={user}").replace("Group=apply", f"Group={user}")
            with open(os.path.join(units, name), "w") as f:
                f.write(text)
            for line in text.splitlines():
                if line.startswith("ExecStart="):
                    self.door_accepts(line[len("ExecStart="):], re.search(r"--caller (\w+)", line).group(1))
        for kind in ("telnet", "rlogin"):
            r = subprocess.run(["systemd-analyze", "verify", "--man=no", f"morva-{kind}.socket", f"morva-{kind}@1.service"],
                               cwd=units, capture_output=True, text=True, timeout=DEADLINE)
            self.assertEqual(0, r.returncode, r.stderr)
            # A key systemd does not know is only a warning: none may name our units.
            self.assertNotIn("morva-", r.stdout + r.stderr)

    def test_sshd_snippet(self):
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)  # sshd's privilege separation folder
        key = os.path.join(self.work, "host_key")
        subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", key], check=True)
        with open(os.path.join(self.deploy, "sshd", "morva-apply.conf")) as f:
            snippet = substituted(f.read(), self.work)
        with open(os.path.join(self.work, "morva-apply.conf"), "w") as f:
            f.write(snippet)
        config = os.path.join(self.work, "sshd_config")
        with open(config, "w") as f:
            f.write(f"ListenAddress 127.0.0.1\nPort {free_port()}\nHostKey {key}\nUsePAM no\n"
                    f"Include {self.work}/morva-apply.conf\n")
        r = subprocess.run([SSHD, "-t", "-f", config], capture_output=True, text=True, timeout=DEADLINE)
        self.assertEqual(0, r.returncode, r.stderr)

        def effective(user):
            r = subprocess.run([SSHD, "-T", "-f", config, "-C", f"user={user},host=h,addr=192.0.2.7"],
                               capture_output=True, text=True, timeout=DEADLINE)
            self.assertEqual(0, r.returncode, r.stderr)
            return dict(line.split(" ", 1) for line in r.stdout.splitlines() if " " in line)

        apply, other = effective("apply"), effective("someone")
        self.assertIn("--caller stdio", apply["forcecommand"])
        self.door_accepts(apply["forcecommand"], "stdio")
        for key, value in [("permitemptypasswords", "yes"), ("permittty", "yes"), ("disableforwarding", "yes"),
                           ("allowagentforwarding", "no"), ("allowtcpforwarding", "no"), ("x11forwarding", "no"),
                           ("permittunnel", "no"), ("maxsessions", "1"), ("permituserrc", "no")]:
            self.assertEqual(value, apply[key], key)
        # Only that account: everyone else keeps sshd's defaults.
        self.assertEqual("no", other["permitemptypasswords"])
        self.assertEqual("none", other["forcecommand"])
        self.assertEqual("4", apply["persourcemaxstartups"])

    def test_inetd_lines(self):
        with open(os.path.join(self.deploy, "inetd", "morva-inetd.conf")) as f:
            lines = [l for l in f.read().splitlines() if l and not l.startswith("#")]
        self.assertEqual(2, len(lines))
        for line in lines:
            fields = substituted(line, self.work).split("\t")
            self.assertEqual(["stream", "tcp", "nowait", "apply", MORVADOOR], fields[1:6])
            argv = fields[6].split()
            self.assertEqual("morvadoor", argv[0])
            kind = re.search(r"--caller (\w+)", fields[6]).group(1)
            self.assertEqual({"telnet": "telnet", "login": "rlogin"}[fields[0]], kind)
            self.door_accepts(" ".join([MORVADOOR] + argv[1:]), kind)


if __name__ == "__main__":
    MORVADOOR, SOURCE = os.path.abspath(sys.argv[1]), sys.argv[2]
    missing = [t for t in ("systemd-socket-activate", "systemd-analyze", "ssh-keygen") if not shutil.which(t)]
    if not os.path.exists(SSHD):
        missing.append(SSHD)
    if missing:
        print(f"missing: {' '.join(missing)} (scripts/deps test installs systemd, openssh-server, openssh-client)")
        sys.exit(1 if in_ci() else 77)
    result = unittest.main(argv=sys.argv[:1] + sys.argv[3:], exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
