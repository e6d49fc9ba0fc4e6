#!/usr/bin/env python3
"""apptool end to end: .APP files made here (and some typed into applicant), read back
through list, show and export; JSON and CSV read with Python's own parsers.

    apptool_test.py APPTOOL APPLICANT
"""
import calendar
import csv
import html.parser
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

APPTOOL = APPLICANT = WORK = None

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
        self.assertEqual(r.returncode, 0)  # files that are no applications are left out, not failures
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
            ([], 2, "no command given"),
            (["frob"], 2, "unknown command frob"),
            (["export", good], 2, "export takes one of"),
            (["export", "--json", "--csv", good], 2, "export takes one of"),
            (["export", "--xml", good], 2, "unknown option --xml"),
            (["export", "--json=yes", good], 2, "--json takes no value"),
            (["list", "--json", good], 2, "--json is for export"),
            (["list", "--long"], 2, "unknown option --long"),
            (["list", "--kind"], 2, "--kind needs a value"),
            (["list", "--kind", "artist", good], 2, "not a value of --kind: artist"),
            (["list", "--since", "2001-02-30", good], 2, "not a value of --since"),
            (["list", "--since", "yesterday", good], 2, "not a value of --since"),
            (["list", "--since=2001-02-03 25:00", good], 2, "not a value of --since"),
            (["list", "--sort", "size", good], 2, "not a value of --sort: size"),
            (["show", "--", "--kind"], 1, "--kind: No such file or directory"),
            (["show", good], 0, ""),
            (["show", good, good], 0, ""),
            (["export", "--csv", good], 0, ""),
            (["list", good, short], 0, ""),  # a file that is no application is listed, not a problem
            # Files that are no applications (or no files) are left out with a line, not a failure.
            (["show", short], 0, short + ": not an application: 100 bytes"),
            (["show", fifo], 0, fifo + ": not an application: not a regular file"),
            (["show", self.dir], 0, "pipe.APP: not an application: not a regular file"),
            (["show", missing], 1, missing + ": No such file or directory"),
            (["list", missing, good], 1, missing + ": No such file or directory"),
            (["list", os.path.join(self.dir, "nodir") + "/"], 1, "nodir/: No such file or directory"),
            (["export", "--json", good, missing], 1, missing + ": No such file"),
            (["html", missing], 1, missing + ": No such file"),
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
                    self.assertIn("Usage: apptool list [OPTIONS] [FILE|FOLDER...]", r.stderr.decode())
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

    def test_what_is_no_file_is_a_row_and_only_a_failed_read_sets_the_status(self):
        self.write("a.APP", record(b"artist", {1: b"First"}))
        os.mkfifo(os.path.join(self.dir, "b.APP"))
        self.write("c.APP", b"")
        os.mkdir(os.path.join(self.dir, "d.APP"))
        os.symlink("nowhere", os.path.join(self.dir, "e.APP"))
        locked = self.write("f.APP", record(b"coder", {1: b"Locked"}))
        os.chmod(locked, 0)
        self.write("g.APP", record(b"coder", {1: b"Last"}))
        os.chmod(self.dir, 0o755)
        reasons = {"b.APP": "not an application: not a regular file", "c.APP": "not an application: empty file",
                   "d.APP": "not an application: a folder", "e.APP": "not an application: a link to nothing"}
        command = [APPTOOL, "list", self.dir]
        if os.geteuid() == 0:  # root reads any file: list as nobody
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        r = subprocess.run(command, capture_output=True)
        self.assertEqual(r.stderr.decode(), "apptool: %s/f.APP: Permission denied\n" % self.dir)
        self.assertEqual(r.returncode, 1)
        rows = r.stdout.decode().splitlines()[1:]
        self.assertEqual([row.split()[0] for row in rows],
                         [self.dir + "/" + n for n in ("a.APP", "b.APP", "c.APP", "d.APP", "e.APP", "g.APP")])
        for row in rows:
            name = row.split()[0].rsplit("/", 1)[1]
            if name in reasons:
                self.assertTrue(row.endswith(reasons[name]), row)
        self.assertIn("Last", rows[-1])
        # Without the unreadable file, every entry was read: status 0.
        os.chmod(locked, 0o644)
        os.remove(locked)
        r = subprocess.run(command, capture_output=True)
        self.assertEqual((r.returncode, r.stderr), (0, b""))


class Folders(Case):
    """Every command takes folders (their .APP files) and defaults to the current one."""

    def setUp(self):
        super().setUp()
        self.write("KR-art.APP", record(b"artist", {1: b"Kermit"}))
        self.write("JT-cod.APP", record(b"coder", {1: b"Jet"}))
        self.write("notes.txt", b"not read")
        self.write("short.APP", b"x")

    def test_each_command_reads_a_folder_as_its_app_files(self):
        for where in ({"args": [], "cwd": self.dir}, {"args": ["."], "cwd": self.dir}, {"args": [self.dir]}):
            with self.subTest(where=where["args"]):
                def tool(*args):
                    r = run(*args, *where["args"], cwd=where.get("cwd"))
                    self.assertEqual(r.returncode, 0, r.stderr)
                    return r
                r = tool("export", "--json")
                self.assertEqual([rec["Handle"] for rec in json.loads(r.stdout)], ["Jet", "Kermit"])
                self.assertIn(b"short.APP: not an application", r.stderr)
                rows = list(csv.DictReader(io.StringIO(tool("export", "--csv").stdout.decode(), newline="")))
                self.assertEqual([row["Handle"] for row in rows], ["Jet", "Kermit"])
                shown = tool("show").stdout.decode()
                self.assertEqual(shown.count(" application\n"), 2)
                self.assertLess(shown.index("Jet"), shown.index("Kermit"))
                self.assertEqual(tool("html").stdout.decode().count("<section"), 2)
                listed = tool("list").stdout.decode().splitlines()[1:]
                self.assertEqual([os.path.basename(row.split()[0]) for row in listed],
                                 ["JT-cod.APP", "KR-art.APP", "short.APP"])


class FiltersAndOrder(Case):
    # name, tag, modification time (UTC), handle
    INBOX = [
        ("b-art.APP", b"artist", "2001-02-03 10:00:00", b"Bea"),
        ("a-cod.APP", b"coder", "2001-02-05 09:00:00", b"Al"),
        ("c-mus.APP", b"muso", "2001-02-01 12:00:00", b"Cy"),
        ("d-art.APP", b"artist", "2001-02-04 00:00:00", b"Di"),
        ("e-cod.APP", b"coder", "2001-02-03 23:59:59", b"Ed"),
    ]

    def setUp(self):
        super().setUp()
        self.other = tempfile.mkdtemp(dir=self.dir, prefix="0other")
        for name, tag, when, handle in self.INBOX:
            folder = self.other if name == "e-cod.APP" else self.dir
            path = os.path.join(folder, name)
            with open(path, "wb") as f:
                f.write(record(tag, {1: handle}))
            stamp = calendar.timegm(time.strptime(when, "%Y-%m-%d %H:%M:%S"))
            os.utime(path, (stamp, stamp))
        self.write("short.APP", b"x")

    def handles(self, *args):
        r = run("export", "--json", *args, self.dir, self.other, env={"TZ": "UTC"})
        self.assertEqual(r.returncode, 0, r.stderr)
        return [rec["Handle"] for rec in json.loads(r.stdout)]

    def test_kind_date_and_order(self):
        cases = [
            ([], ["Al", "Bea", "Cy", "Di", "Ed"]),  # as given: each folder by name
            (["--sort", "name"], ["Ed", "Al", "Bea", "Cy", "Di"]),  # the paths: the other folder's name is first
            (["--sort=date"], ["Cy", "Bea", "Ed", "Di", "Al"]),
            (["--kind", "cod"], ["Al", "Ed"]),
            (["--kind", "ART"], ["Bea", "Di"]),
            (["--kind=mus"], ["Cy"]),
            (["--since", "2001-02-04"], ["Al", "Di"]),
            (["--since", "2001-02-03 23:59:59"], ["Al", "Di", "Ed"]),
            (["--since=2001-02-03T10:00"], ["Al", "Bea", "Di", "Ed"]),
            (["--since", "2001-02-06"], []),
            (["--kind", "art", "--since", "2001-02-04", "--sort", "date"], ["Di"]),
            (["--sort", "date", "--kind", "cod"], ["Ed", "Al"]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.handles(*args), expected)

    def test_list_filters_out_rows_that_are_no_applications(self):
        r = run("list", "--kind", "mus", cwd=self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual([row.split()[0] for row in r.stdout.decode().splitlines()[1:]], ["c-mus.APP"])
        r = run("list", "--sort", "date", cwd=self.dir, env={"TZ": "UTC"})
        self.assertEqual([row.split()[0] for row in r.stdout.decode().splitlines()[1:]],
                         ["c-mus.APP", "b-art.APP", "d-art.APP", "a-cod.APP", "short.APP"])  # short.APP is new


class InboxPage(Case):
    """An inbox of hostile answers and its page."""
    # field bytes -> the text the page must show
    ANSWERS = [
        (b"<script>alert(1)</script>", "<script>alert(1)</script>"),
        (b"\"double\" & 'single'", "\"double\" & 'single'"),
        (b"</dd></dl><h1>x", "</dd></dl><h1>x"),
        (b"\x01\x1b[2J\x07\x7f\x0d\x0a end", "☺←[2J•⌂♪◙ end"),
        (b"Ren\x82e \xb0\xb1\xb2\xdb", "Renée ░▒▓█"),
        (b"&amp; &#60;", "&amp; &#60;"),
    ]

    def make_inbox(self):
        for i, (raw, _) in enumerate(self.ANSWERS):
            self.write("%d-cod.APP" % i, record(b"coder", {1: raw, 3: b"Real %d" % i, 18: raw}))
        self.write("<b>name & \"q\".APP", record(b"artist", {1: b"Named"}))

    def page(self):
        r = run("html", self.dir)
        self.assertEqual(r.returncode, 0, r.stderr)
        return r.stdout.decode()



class HtmlPage(InboxPage):
    """apptool html: one page, every answer escaped, the code page's pictures as text."""

    def test_every_answer_escaped_and_the_page_self_contained(self):
        self.make_inbox()
        page = self.page()
        parser = PageReader()
        parser.feed(page)
        parser.close()
        # The only elements are the page's own: no answer made one.
        self.assertEqual(parser.tags - {"html", "head", "meta", "style", "title", "body", "h1", "p", "table", "tr",
                                        "th", "td", "a", "section", "h2", "h3", "dl", "dt", "dd"}, set())
        self.assertEqual(parser.outside_links, [])
        sections = parser.sections
        self.assertEqual(len(sections), len(self.ANSWERS) + 1)
        by_title = {title: answers for title, answers in sections}
        for i, (_, text) in enumerate(self.ANSWERS):
            with self.subTest(answer=text):
                answers = by_title[os.path.join(self.dir, "%d-cod.APP" % i)]
                self.assertEqual(answers["Handle"], text)
                self.assertEqual(answers["Languages you code in (e.g. ASM, Pascal, C, Etc)"], text)
                self.assertEqual(answers["Real Name"], "Real %d" % i)
        self.assertEqual(by_title[os.path.join(self.dir, '<b>name & "q".APP')]["Handle"], "Named")
        self.assertFalse(any(ord(c) < 0x20 and c != "\n" or ord(c) == 0x7F for c in page))

    def test_no_application_is_a_page_still(self):
        page = self.page()
        self.assertIn("0 applications", page)
        self.assertTrue(page.rstrip().endswith("</html>"))


class HtmlInChromium(InboxPage):
    """The page as a browser shows it: Chromium's DOM holds the answers as text, no
    answer became an element or ran, and every application has its section. Run alone
    (`chromium` as the test's argument), one browser at a time."""

    def test_the_page_in_chromium(self):
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "web"))
        from chromium import Chromium
        self.make_inbox()
        path = self.write("inbox.html", self.page().encode())
        with Chromium() as browser:
            page = browser.new_page(1000, 800)
            page.send("Page.enable")
            page.goto("file://" + path)
            seen = page.evaluate("""(() => {
                const sections = [...document.querySelectorAll('section')];
                return {
                  sections: sections.length,
                  scripts: document.querySelectorAll('script').length,
                  rows: document.querySelectorAll('table tr').length,
                  titles: sections.map(s => s.querySelector('h2').textContent),
                  handles: sections.map(s => s.querySelector('dd').textContent),
                  headings: document.querySelectorAll('h1').length,
                };
            })()""")
            if WORK:
                page.screenshot(os.path.join(WORK, "apptool-inbox.png"))
            dialogs = browser.events("Page.javascriptDialogOpening", page.session)
        self.assertEqual(dialogs, [])
        self.assertEqual(seen["scripts"], 0)
        self.assertEqual(seen["headings"], 1)
        self.assertEqual(seen["sections"], len(self.ANSWERS) + 1)
        self.assertEqual(seen["rows"], len(self.ANSWERS) + 2)  # the heading row and one a file
        handles = dict(zip(seen["titles"], seen["handles"]))
        for i, (_, text) in enumerate(self.ANSWERS):
            self.assertEqual(handles[os.path.join(self.dir, "%d-cod.APP" % i)], text)
        self.assertEqual(handles[os.path.join(self.dir, '<b>name & "q".APP')], "Named")


class PageReader(html.parser.HTMLParser):
    """The page's elements, its links that lead out, and each section: its title and
    {question: answer}."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.outside_links, self.sections = set(), [], []
        self._text, self._question, self._in = "", None, None

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        for name, value in attrs:
            if name in ("href", "src") and not value.startswith("#"):
                self.outside_links.append(value)
        if tag == "section":
            self.sections.append([None, {}])
        if tag in ("h2", "dt", "dd"):
            self._in, self._text = tag, ""

    def handle_endtag(self, tag):
        if tag != self._in:
            return
        self._in = None
        if tag == "h2" and self.sections:
            self.sections[-1][0] = self._text
        elif tag == "dt":
            self._question = self._text
        elif tag == "dd" and self.sections:
            self.sections[-1][1][self._question] = self._text

    def handle_data(self, data):
        if self._in:
            self._text += data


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


def in_ci():
    return os.environ.get("CI", "") not in ("", "0", "false")


if __name__ == "__main__":
    APPTOOL, APPLICANT = sys.argv[1], sys.argv[2]
    if sys.argv[3:4] == ["chromium"]:
        # apptool_test.py APPTOOL APPLICANT chromium WORKDIR: the page in the browser alone;
        # 77 (skipped) without a browser, outside CI.
        WORK = sys.argv[4] if len(sys.argv) > 4 else None
        if WORK:
            os.makedirs(WORK, exist_ok=True)
        if not any(shutil.which(n) for n in ("chromium", "chromium-browser", "google-chrome")) and not in_ci():
            print("no chromium (Debian's package chromium; scripts/deps test installs it)")
            sys.exit(77)
        names = ["HtmlInChromium"]
    else:
        names = [name for name, value in list(globals().items())
                 if isinstance(value, type) and issubclass(value, Case) and value not in (Case, InboxPage, HtmlInChromium)]
    suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromTestCase(globals()[n]) for n in names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
