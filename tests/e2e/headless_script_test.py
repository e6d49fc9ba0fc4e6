#!/usr/bin/env python3
"""The headless frontend's script read safely: what is no regular file, a script over the
limit, standard input that never ends a line, a capture that cannot be written; each a
one-line message led by the program's name, its status, within a deadline and a bound on
memory (generous: the deadline only stops a run that would hang).

    headless_script_test.py APPLICANT
"""
import os
import resource
import select
import subprocess
import sys
import tempfile
import time
import unittest

APPLICANT = None
DEADLINE = 120          # seconds: a run that hangs is stopped here and fails
MEMORY = 1 << 30        # bytes of peak resident memory, sanitizers included
USED_UP, FAILED = 97, 98
LIMIT = 1 << 20         # the longest script file
LINE_LIMIT = 64 << 10   # the longest line on standard input


class Run:
    """One run of applicant under the headless frontend; stdin a file, bytes or a pipe."""

    def __init__(self, script, cwd, stdin=subprocess.DEVNULL, data=None):
        env = dict(os.environ, MORVA_VIDEO="headless", MORVA_SCRIPT=script)
        self.process = subprocess.Popen([APPLICANT], cwd=cwd, env=env, stdin=stdin,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if data is not None:
            self.process.stdin.write(data)
            self.process.stdin.flush()

    def wait(self):
        """(status, stderr, peak memory in bytes); a run past the deadline is killed."""
        err = b""
        end = time.monotonic() + DEADLINE
        fd = self.process.stderr.fileno()
        while True:
            ready, _, _ = select.select([fd], [], [], max(0.0, end - time.monotonic()))
            if not ready:
                self.process.kill()
                break
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            err += chunk
        _, status, usage = os.wait4(self.process.pid, 0)
        self.process.returncode = os.waitstatus_to_exitcode(status)
        if self.process.stdin:
            self.process.stdin.close()
        self.process.stderr.close()
        return self.process.returncode, err.decode("utf-8", "replace"), usage.ru_maxrss * 1024


class Script(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def check(self, run, status, message):
        code, err, memory = run.wait()
        self.assertEqual(code, status, err)
        self.assertIn(message, err)
        for line in err.splitlines():
            self.assertTrue(line.startswith("applicant: "), line)
        self.assertFalse(any(ord(c) < 0x20 and c not in "\n" for c in err), repr(err))
        self.assertLess(memory, MEMORY)
        return err

    def test_what_is_no_script_file(self):
        os.mkdir(self.path("folder"))
        sparse = self.path("sparse")
        with open(sparse, "wb") as f:
            f.truncate(3 << 30)  # 3 GB of zero bytes, none on the disk
        self.write("over", b"key Esc\n" + b"#" * LIMIT)
        self.write("at", b"# a script of exactly the limit\n".ljust(LIMIT - 8, b"#") + b"\nkey Esc")
        self.assertEqual(os.path.getsize(self.path("at")), LIMIT)
        cases = [
            (self.path("folder"), 1, "script %s: a folder, not a file" % self.path("folder")),
            ("/dev/zero", 1, "script /dev/zero: not a regular file"),
            (self.path("missing"), 1, "script %s: No such file or directory" % self.path("missing")),
            (sparse, 1, "script %s: 3221225472 bytes, longer than the limit of %d" % (sparse, LIMIT)),
            (self.path("over"), 1, "longer than the limit of %d" % LIMIT),
            (self.path("at"), 0, ""),
        ]
        for script, status, message in cases:
            with self.subTest(script=script):
                self.check(Run(script, self.dir), status, message)

    def test_a_fifo_held_open_is_refused_at_once(self):
        fifo = self.path("keys.fifo")
        os.mkfifo(fifo)
        writer = os.open(fifo, os.O_RDWR)  # open for writing, and never written
        try:
            self.check(Run(fifo, self.dir), 1, "script %s: not a regular file (give - for standard input)" % fifo)
        finally:
            os.close(writer)

    def test_raw_bytes_are_shown_as_escapes(self):
        script = self.write("noise", b"key \x1b[2J\x07\x9b\xff\xc3\xa9\\\n")
        err = self.check(Run(script, self.dir), 1, "script line 1: unknown key: key \\x1B[2J\\x07\\x9B\\xFF\u00e9\\\\")
        self.assertNotIn("\x1b", err)

    def test_a_capture_that_cannot_be_written_ends_the_run(self):
        cases = [
            (b"shot nowhere/menu.png\nkey Esc\n", "nowhere/menu.png: No such file or directory"),
            (b"dump nowhere/state\nkey Esc\n", "nowhere/state.vram: cannot write the file"),
            (b"record nowhere/run.gif\nkey Esc\n", "script line 1: the capture failed; the run ends"),
            (b"at-exit shot nowhere/last.png\nkey Esc\n", "script line 1: the capture failed"),
        ]
        for script, message in cases:
            with self.subTest(script=script):
                self.check(Run(self.write("keys", script), self.dir), FAILED, message)
        # Written where it can be: the same run ends well.
        os.mkdir(self.path("nowhere"))
        self.check(Run(self.write("keys", cases[0][0]), self.dir), 0, "")

    def test_standard_input_is_read_a_line_at_a_time_as_asked(self):
        # The pipe stays open: the program ends on Esc without waiting for the input's end.
        run = Run("-", self.dir, stdin=subprocess.PIPE, data=b"# title menu\n\nkey Esc\n")
        self.check(run, 0, "")
        run = Run("-", self.dir, stdin=subprocess.PIPE, data=b"key Enter\n")
        run.process.stdin.close()
        self.check(run, USED_UP, "input script used up while the program waits for a key")
        run = Run("-", self.dir, stdin=subprocess.PIPE, data=b"key Enter\nwat\n")
        self.check(run, FAILED, "script line 2: unknown command: wat")
        with open("/dev/zero", "rb") as zero:
            self.check(Run("-", self.dir, stdin=zero), FAILED,
                       "the script on standard input: a line longer than %d bytes" % LINE_LIMIT)


if __name__ == "__main__":
    APPLICANT = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
