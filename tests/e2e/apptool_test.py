#!/usr/bin/env python3
"""apptool end to end: .APP files made here (and some typed into applicant), read back
through list, show and export; JSON and CSV read with Python's own parsers.

    apptool_test.py APPTOOL APPLICANT
"""
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import unittest

APPTOOL = APPLICANT = None

COMMON = ["Handle", "Abbreviation", "Real Name", "Voice Phone", "Data Phone", "Email address",
          "City, State", "Comments", "Age", "Years BBSing", "Are you a Sysop?", "Board Name",
          "Board Number", "Previous groups you were in"]
KIND_QUESTIONS = {
    "artist": ["Years drawing ANSI/VGA", "Number of pieces produced (approx.)",
               "How much time does it take you to complete a picture", "Favorite drawing program",
               "Best drawing mode (80x25, 80x50, 320x200, SVGA, Etc)",
               "What are you best at (Logos, Pics, Original Art, Comics)", "Favorite ANSI/VGA Artists",
               "Favorite art groups"],
    "musician": ["Years tracking music", "Number of songs produced (approx.)",
                 "How much time does it take you to complete a song?",
                 "Trackers you use (e.g. ST3, FT2, IT, Etc)", "What is the longest (mins) song you've made?",
                 "What style of music are you best at/what do you prefer?", "Favorite Musicians",
                 "Favorite Music groups"],
    "coder": ["Years coding", "Number of released programs produced",
              "How much time does it take you to complete a project",
              "Languages you code in (e.g. ASM, Pascal, C, Etc)", "What do you wish to code for morva?",
              "What sought of programs do you produce (BBSTRo's, BBS Utils, Apps, Etc)", "Favorite Coders",
              "Favorite Demo groups/Art groups"],
}
COMMENTS = ["Additional Comments (line 1)", "Additional Comments (line 2)"]
TAGS = {"artist": b"artist", "coder": b"coder", "musician": b"muso"}


def questions(kind):
    return COMMON + KIND_QUESTIONS[kind] + COMMENTS


def record(tag, fields=None):
    """A 2000-byte record: fields {n: bytes} at their places, the tag in field 25."""
    data = bytearray(2000)
    for n, value in (fields or {}).items():
        data[80 * (n - 1):80 * (n - 1) + len(value)] = value
    data[1920:1920 + len(tag)] = tag
    return bytes(data)


def numbered(kind):
    """Every field holds its own number, so a question tells which field it reads."""
    return record(TAGS[kind], {n: b"f%d" % n for n in range(1, 25)})


def run(*args, cwd=None, env=None):
    return subprocess.run([APPTOOL, *args], cwd=cwd, capture_output=True,
                          env=dict(os.environ, **(env or {})))


class Case(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.dir = self._dir.name

    def tearDown(self):
        self._dir.cleanup()

    def write(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path


class Questions(Case):
    def test_export_names_every_field_after_its_kinds_question(self):
        for kind in ("artist", "coder", "musician"):
            with self.subTest(kind=kind):
                path = self.write(kind + ".APP", numbered(kind))
                r = run("export", "--json", path)
                self.assertEqual(r.returncode, 0, r.stderr)
                [rec] = json.loads(r.stdout)
                self.assertEqual(list(rec), ["file", "kind"] + questions(kind))
                self.assertEqual(rec["kind"], kind)
                self.assertEqual([rec[q] for q in questions(kind)], ["f%d" % n for n in range(1, 25)])

    def test_show_asks_as_the_form_does(self):
        path = self.write("JT-cod.APP", numbered("coder"))
        r = run("show", "JT-cod.APP", cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.decode(), """JT-cod.APP: coder application

Page 1 of 2
  Handle           : f1
  Abbreviation     : f2
  Real Name        : f3
  Voice Phone      : f4
  Data Phone       : f5
  Email address    : f6
  City, State      : f7
  Comments         : f8
  Age              : f9
  Years BBSing     : f10
  Are you a Sysop? : f11
  Board Name       : f12
  Board Number     : f13
  Previous groups you were in :
    f14

Page 2 of 2
  Years coding                                         : f15
  Number of released programs produced                 : f16
  How much time does it take you to complete a project : f17
  Languages you code in (e.g. ASM, Pascal, C, Etc)     : f18
  What do you wish to code for morva?                  : f19
  What sought of programs do you produce (BBSTRo's, BBS Utils, Apps, Etc) :
    f20
  Favorite Coders :
    f21
  Favorite Demo groups/Art groups :
    f22
  Additional Comments :
    f23
    f24
""")


# The table of files: name, content, what list says of it (kind or reason), and for an
# application the answers the exports must give ({question: text}).
NO_ZERO = record(b"muso" + b"x" * 76, {n: bytes([0x41 + n % 26]) * 80 for n in range(1, 25)})
FILES = [
    ("art.APP", record(b"artist", {1: b"Ren\x82e \xb0\xb1\xb2\xdb", 2: b"RE", 3: b"Ren\x82e Dupr\x82"}),
     "artist", {"Handle": "Renée ░▒▓█", "Real Name": "Renée Dupré", "Abbreviation": "RE"}),
    ("cod.APP", record(b"codert", {1: b"Jet", 18: b"ASM, C", 24: b"bye"}),
     "coder", {"Handle": "Jet", "Languages you code in (e.g. ASM, Pascal, C, Etc)": "ASM, C",
               "Additional Comments (line 2)": "bye"}),
    ("mus.APP", record(b"muso", {1: b"Muzak", 18: b"FT2", 11: b"Y"}),
     "musician", {"Handle": "Muzak", "Trackers you use (e.g. ST3, FT2, IT, Etc)": "FT2",
                  "Are you a Sysop?": "Y", "Real Name": ""}),
    ("short.APP", b"x" * 1999, "not an application: 1999 bytes, shorter than one 2000-byte record", None),
    ("empty.APP", b"", "not an application: empty file", None),
    ("capital.APP", record(b"Artist", {1: b"Cap"}),
     'not an application: unknown kind, field 25 begins with "A" (0x41)', None),
    ("untagged.APP", record(b"", {1: b"Nobody"}), "not an application: unknown kind, field 25 is empty", None),
    ("long.APP", record(b"coder", {1: b"Longer"}) + b"m" * 2000, "coder", {"Handle": "Longer"}),
    ("nozero.APP", NO_ZERO, "musician",
     {"Handle": "B" * 80, "Previous groups you were in": "O" * 80, "Additional Comments (line 2)": "Y" * 80}),
    ("afterzero.APP", record(b"artist", {3: b"Li\x00th", 1: b"\x00hidden"}), "artist",
     {"Real Name": "Li", "Handle": ""}),
    ("controls.APP", record(b"coder", {8: b"\x01\x1b[2J\x07\x0a\x0d\x7f\x08end"}), "coder",
     {"Comments": "☺←[2J•◙♪⌂◘end"}),
    ('a, "b".APP', record(b"artist", {1: b'Smith, "Bo"', 7: b"Austin, TX", 3: b"line\\break"}), "artist",
     {"Handle": 'Smith, "Bo"', "City, State": "Austin, TX", "Real Name": "line\\break"}),
]


class FileTable(Case):
    def setUp(self):
        super().setUp()
        self.paths = [self.write(name, data) for name, data, _, _ in FILES]

    def test_list_names_each_kind_and_each_reason(self):
        r = run("list", self.dir, env={"TZ": "UTC"})
        self.assertEqual(r.returncode, 0, r.stderr)  # every file was read
        self.assertEqual(r.stderr, b"")
        lines = r.stdout.decode().splitlines()
        self.assertEqual(lines[0].split(), ["FILE", "KIND", "HANDLE", "REAL", "NAME", "ABBREVIATION", "MODIFIED"])
        # Sorted by name, byte order.
        expected = sorted(FILES, key=lambda f: f[0].encode())
        self.assertEqual(len(lines) - 1, len(expected))
        for line, (name, _, verdict, _) in zip(lines[1:], expected):
            with self.subTest(name=name):
                path = os.path.join(self.dir, name)
                self.assertTrue(line.startswith(path + " "), line)
                self.assertEqual(line[len(path):].strip().split("  ")[0], verdict)

    def test_json_parses_and_holds_every_application_once(self):
        r = run("export", "--json", *self.paths)
        self.assertEqual(r.returncode, 1)  # some files are not applications
        records = json.loads(r.stdout)
        apps = [(path, f) for path, f in zip(self.paths, FILES) if f[3] is not None]
        self.assertEqual([rec["file"] for rec in records], [path for path, _ in apps])
        for rec, (_, (name, _, kind, answers)) in zip(records, apps):
            with self.subTest(name=name):
                self.assertEqual(rec["kind"], kind)
                self.assertEqual(list(rec), ["file", "kind"] + questions(kind))
                for question, text in answers.items():
                    self.assertEqual(rec[question], text)
        # One message for each file that is not an application, naming it.
        errors = r.stderr.decode().splitlines()
        bad = [(path, f[2]) for path, f in zip(self.paths, FILES) if f[3] is None]
        self.assertEqual(errors, ["apptool: %s: %s" % item for item in bad])

    def test_csv_reads_back_with_the_csv_module(self):
        apps = [(path, f) for path, f in zip(self.paths, FILES) if f[3] is not None]
        r = run("export", "--csv", *[path for path, _ in apps])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.endswith(b"\r\n"))
        self.assertEqual(r.stdout.count(b"\r\n"), len(apps) + 1)  # no line break inside a record
        rows = list(csv.reader(io.StringIO(r.stdout.decode(), newline="")))
        header = rows[0]
        self.assertEqual(len(header), len(set(header)))
        # The page 1 questions, then each page 2 field for every kind; the comments shared.
        expected = ["file", "kind"] + COMMON
        for i in range(8):
            expected += [KIND_QUESTIONS[k][i] for k in ("artist", "coder", "musician")]
        self.assertEqual(header, expected + COMMENTS)
        self.assertEqual(len(rows), len(apps) + 1)
        for row, (path, (name, _, kind, answers)) in zip(rows[1:], apps):
            with self.subTest(name=name):
                self.assertEqual(len(row), len(header))
                cells = dict(zip(header, row))
                self.assertEqual(cells["file"], path)
                self.assertEqual(cells["kind"], kind)
                for question, text in answers.items():
                    self.assertEqual(cells[question], text)
                # Another kind's own questions stay empty.
                for other in KIND_QUESTIONS:
                    if other != kind:
                        self.assertEqual({cells[q] for q in KIND_QUESTIONS[other]}, {""})

    def test_csv_of_one_kind_has_that_kinds_columns_only(self):
        r = run("export", "--csv", self.paths[1])
        header = next(csv.reader(io.StringIO(r.stdout.decode(), newline="")))
        self.assertEqual(header, ["file", "kind"] + questions("coder"))

    def test_show_cuts_at_the_zero_and_draws_control_bytes(self):
        for name in ("afterzero.APP", "controls.APP", "nozero.APP"):
            with self.subTest(name=name):
                r = run("show", os.path.join(self.dir, name))
                self.assertEqual(r.returncode, 0, r.stderr)
                out = r.stdout.decode()
                self.assertNotIn("hidden", out)
                self.assertNotIn("th\n", out)
                self.assertFalse(any(b < 0x20 and b != 0x0A or b == 0x7F for b in r.stdout), out)
                answers = dict(FILES[[f[0] for f in FILES].index(name)][3])
                for question, text in answers.items():
                    if text:
                        self.assertIn(text, out)


class Listing(Case):
    def test_folder_lists_app_files_only_by_name(self):
        for name in ("b.APP", "A.app", "c.txt", "README", "x.APP.bak"):
            self.write(name, record(b"artist", {1: name.encode()}))
        os.mkdir(os.path.join(self.dir, "sub"))
        self.write("sub/inner.APP", record(b"artist"))
        r = run("list", cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        names = [line.split()[0] for line in r.stdout.decode().splitlines()[1:]]
        self.assertEqual(names, ["A.app", "b.APP"])

    def test_time_handle_cut_and_printable_names(self):
        path = self.write("KR-art.APP", record(b"artist", {1: b"H" * 80, 2: b"KR", 3: b"Karl"}))
        os.utime(path, (981173106, 981173106))  # 2001-02-03 04:05:06 UTC
        odd = self.write(b"esc\x1b[2J\xff.APP".decode("utf-8", "surrogateescape"), record(b"coder"))
        r = run("list", path, odd, env={"TZ": "UTC"})
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.decode().splitlines()
        self.assertEqual(lines[1].split(), [path, "artist", "H" * 25 + "…", "Karl", "KR", "2001-02-03", "04:05:06"])
        self.assertTrue(lines[2].startswith(os.path.join(self.dir, "esc←[2J\ufffd.APP ")), lines[2])
        self.assertNotIn(b"\x1b", r.stdout)


class Statuses(Case):
    def test_exit_status_and_messages(self):
        good = self.write("good.APP", record(b"muso"))
        short = self.write("short.APP", b"\0" * 100)
        fifo = os.path.join(self.dir, "pipe.APP")
        os.mkfifo(fifo)
        missing = os.path.join(self.dir, "missing.APP")
        cases = [
            ([], 2, "usage: apptool list"),
            (["frob"], 2, "unknown command frob"),
            (["export", good], 2, "usage:"),
            (["export", "--json", "--csv", good], 2, "usage:"),
            (["export", "--xml", good], 2, "usage:"),
            (["export", "--json"], 2, "usage:"),
            (["show"], 2, "usage:"),
            (["show", good, good], 2, "usage:"),
            (["list", "--long"], 2, "unknown option --long"),
            (["show", good], 0, ""),
            (["export", "--csv", good], 0, ""),
            (["list", good, short], 0, ""),  # a file that is no application is listed, not a problem
            (["show", missing], 1, missing + ": No such file or directory"),
            (["list", missing, good], 1, missing + ": No such file or directory"),
            (["list", os.path.join(self.dir, "nodir") + "/"], 1, "nodir/: No such file or directory"),
            (["show", short], 1, short + ": not an application: 100 bytes"),
            (["show", self.dir], 1, self.dir + ": Is a directory"),
            (["show", fifo], 1, fifo + ": not a regular file"),
            (["export", "--json", good, missing], 1, missing + ": No such file"),
            (["--help"], 0, ""),
        ]
        for args, status, message in cases:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, status, r.stderr)
                if message:
                    self.assertIn(message, r.stderr.decode())
                else:
                    self.assertEqual(r.stderr, b"")
                if status == 2:
                    self.assertIn("usage: apptool list [DIR|FILE...]", r.stderr.decode())
                    self.assertEqual(r.stdout, b"")

    def test_a_folder_that_cannot_be_read_is_a_problem(self):
        os.chmod(self.dir, 0o755)
        locked = os.path.join(self.dir, "locked")
        os.mkdir(locked)
        self.write("locked/a.APP", record(b"artist"))
        good = self.write("good.APP", record(b"coder", {1: b"Readable"}))
        os.chmod(locked, 0o311)  # can be entered, not read
        command = [APPTOOL, "list", locked, good]
        if os.geteuid() == 0:  # root reads any folder: list as nobody
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        try:
            r = subprocess.run(command, capture_output=True)
        finally:
            os.chmod(locked, 0o755)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), "apptool: %s: Permission denied\n" % locked)
        self.assertIn("Readable", r.stdout.decode())

    def test_listing_goes_on_past_a_file_it_cannot_read(self):
        self.write("a.APP", record(b"artist", {1: b"First"}))
        os.mkfifo(os.path.join(self.dir, "b.APP"))
        self.write("c.APP", b"")
        self.write("d.APP", record(b"coder", {1: b"Last"}))
        r = run("list", self.dir)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(r.stderr.decode(), "apptool: %s/b.APP: not a regular file\n" % self.dir)
        rows = r.stdout.decode().splitlines()[1:]
        self.assertEqual([row.split()[0] for row in rows], [self.dir + "/" + n for n in ("a.APP", "c.APP", "d.APP")])
        self.assertIn("Last", rows[2])


class TypedIntoApplicant(Case):
    """Applications typed into applicant under the headless frontend come back as typed."""
    ARROWS = {"artist": "", "coder": "key Right\n", "musician": "key Right\nkey Right\n"}

    def type_application(self, kind, answers):
        script = self.ARROWS[kind] + "key Enter\n"
        for answer in answers:
            script += ("text %s\n" % answer if answer else "") + "key Enter\n"
        script += "key Esc\n"
        keys = self.write("keys.txt", script.encode())
        r = subprocess.run([APPLICANT], cwd=self.dir, capture_output=True,
                           env=dict(os.environ, MORVA_VIDEO="headless", MORVA_SCRIPT=keys))
        self.assertEqual(r.returncode, 0, r.stderr)
        os.remove(keys)

    def test_typed_applications_list_and_export(self):
        typed = {
            "artist": ["Kermit", "KR", "Karl Rée", "", "", "", "Lyon, France", "░▒▓ blocks"] + [""] * 16,
            "coder": ['Smith, "Bo"', "SB", "Bo Smith"] + [""] * 14 + ["ASM, C"] + [""] * 6,
            "musician": ["Muzak", "MZ", "Mia Zorn"] + [""] * 20 + ["see you"],
        }
        for kind, answers in typed.items():
            self.type_application(kind, answers)
        self.assertEqual(sorted(os.listdir(self.dir)), ["KR-art.APP", "MZ-mus.APP", "SB-cod.APP"])

        r = run("list", cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        rows = [line.split("  ") for line in r.stdout.decode().splitlines()[1:]]
        rows = [[cell.strip() for cell in row if cell.strip()] for row in rows]
        self.assertEqual([row[:5] for row in rows], [["KR-art.APP", "artist", "Kermit", "Karl Rée", "KR"],
                                                     ["MZ-mus.APP", "musician", "Muzak", "Mia Zorn", "MZ"],
                                                     ["SB-cod.APP", "coder", 'Smith, "Bo"', "Bo Smith", "SB"]])

        r = run("export", "--json", "KR-art.APP", "SB-cod.APP", "MZ-mus.APP", cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        for rec, kind in zip(json.loads(r.stdout), typed):
            self.assertEqual([rec[q] for q in questions(kind)], typed[kind])


if __name__ == "__main__":
    APPTOOL, APPLICANT = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
