#!/usr/bin/env python3
"""--help and --version of every command, as a user (and help2man) reads them.

    command_help_test.py VERSION SOURCE_DIR NAME=BINARY...

Each help must name every option its parser takes and, for the programs, every MORVA_
variable the frontends read: the options are the "--name" literals of the command's
parser source, the variables the "MORVA_..." literals under frontends/, so that an
option or a variable added without a line in the help fails here.
"""
import glob
import os
import re
import subprocess
import sys
import tempfile
import unittest

VERSION = SOURCE = None
BINARIES = {}

# Where each command's parser lives; the two answers every command shares are in
# version/command_help.cpp.
PARSERS = {
    "applicant": [],
    "boardad": [],
    "apptool": ["apptool/main.cpp", "apptool/selection.cpp"],
    "morvadoor": ["frontends/door/door_options.cpp", "frontends/door/caller_options.cpp",
                  "frontends/door/cap_options.cpp"],
    "ans2crunch": ["assets/tools/ans2crunch.cpp"],
}
PROGRAMS = ("applicant", "boardad")


def literals(paths, pattern):
    found = set()
    for path in paths:
        with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
            found |= set(re.findall(pattern, f.read()))
    return found


def run(binary, *args, env=None, cwd=None):
    return subprocess.run([binary, *args], capture_output=True, timeout=120, cwd=cwd,
                          env=dict(os.environ, **(env or {})))


class Help(unittest.TestCase):
    def test_help_names_every_option_and_ends_with_status_0(self):
        shared = literals(["version/command_help.cpp"], r'"(--[a-z][a-z-]*)"')
        self.assertEqual(shared, {"--help", "--version"})
        variables = literals([os.path.relpath(p, SOURCE) for p in
                              glob.glob(os.path.join(SOURCE, "frontends", "*", "*.cpp"))],
                             r'"(MORVA_[A-Z_]+)"')
        self.assertIn("MORVA_SCRIPT", variables)  # the scan finds what the frontends read
        for name, binary in BINARIES.items():
            with self.subTest(command=name):
                r = run(binary, "--help", env={"DISPLAY": "", "MORVA_VIDEO": "none"})
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, b"")
                text = r.stdout.decode()
                self.assertTrue(text.startswith("Usage: " + name), text[:80])
                self.assertIn("\nExit status:\n", text)
                self.assertIn("\nOptions:\n", text)
                options = shared | literals(PARSERS[name], r'"(--[a-z][a-z-]*)"')
                if name in PROGRAMS:
                    self.assertIn("\nEnvironment:\n", text)
                    options |= variables
                for option in sorted(options):
                    self.assertRegex(text, r"(?m)^  +%s\b" % re.escape(option),
                                     "%s --help has no line for %s" % (name, option))

    def test_version_is_the_projects(self):
        for name, binary in BINARIES.items():
            with self.subTest(command=name):
                r = run(binary, "--version")
                self.assertEqual((r.returncode, r.stderr), (0, b""))
                self.assertRegex(r.stdout.decode(), r"^%s %s( \(git [0-9a-f]{7,}\))?\n$" %
                                 (name, re.escape(VERSION)))

    def test_only_the_first_argument_is_the_hosts(self):
        """After the first argument, --help is the program's own: applicant /VIEW --help
        opens the viewer, whose path prompt waits for a key the empty script never gives."""
        with tempfile.TemporaryDirectory() as work:
            script = os.path.join(work, "keys.txt")
            open(script, "w").close()
            for args in (["/VIEW", "--help"], ["/view"], ["--HELP"], ["-h"]):
                with self.subTest(args=args):
                    r = run(BINARIES["applicant"], *args, "--version", cwd=work,
                            env={"MORVA_VIDEO": "headless", "MORVA_SCRIPT": script})
                    self.assertEqual(r.returncode, 97, r.stderr)
                    self.assertNotIn(b"Usage", r.stdout)
                    self.assertNotIn(VERSION.encode(), r.stdout)
                    self.assertIn(b"input script used up", r.stderr)


if __name__ == "__main__":
    VERSION, SOURCE = sys.argv[1], sys.argv[2]
    BINARIES = dict(arg.split("=", 1) for arg in sys.argv[3:])
    unittest.main(argv=sys.argv[:1], verbosity=2)
