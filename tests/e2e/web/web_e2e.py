#!/usr/bin/env python3
"""The browser frontend end to end: the site that scripts/web builds, served on
127.0.0.1 and driven in headless Chromium through the DevTools protocol.

    web_e2e.py PART --build DIR --applicant BIN --boardad BIN --work DIR

PART is one of:
  screens  applicant and boardad: each screen the page shows after the same keys is,
           read back from the canvas at scale 1, pixel for pixel the headless
           frontend's screenshot
  keys     every row of the page's key table, sent as the browser's key events,
           reaches a program as the BIOS code a PC gives; the page keeps the browser
           from using the machine's keys (Backspace, F-keys, Alt+letters ...) and
           leaves it its own (reload, zoom, Tab ...); a paste is typed
  files    a saved application survives a reload, downloads as the file the headless
           frontend saves and opens in the viewer; an uploaded file opens; a short
           one ends the viewer with runtime error 100 as everywhere
  phone    at a phone's size with a touch screen, a whole application typed with the
           strip of keys under the screen and the system keyboard's field alone
  burst    100 key events in one turn of the event loop at applicant's title menu, in
           a field and in boardad's animation: no crash, the program goes on, a beep
           for each key the full BIOS buffer lost; a flood of 5000 held to 128
  tabs     two pages on one origin save and upload, interleaved; after a reload each
           lists every file, byte for byte; a delete asks first; too large is refused
  sound    no audio context before the visitor's first gesture; the lost key's beep,
           rendered as the page plays it, has the machine's pitch and length, then
           silence; the sound button silences it and is remembered
  page     a loading sign until the first picture; program names; an unknown one;
           a window smaller than the picture; &embed=1 (screenshot); no WebAssembly
  offline  after one visit, with the network off and the server gone, a reload shows
           the title menu

Screenshots of the page are left in the work folder. Exit status 0 passed, 1 failed,
77 skipped (no site or no chromium, outside CI).
"""
import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import BrowserError, Chromium, find_chromium  # noqa: E402

SKIP = 77


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def running_in_ci():
    return os.environ.get("CI", "") not in ("", "0", "false")


# ---- PNG files of the headless frontend (8-bit RGB or RGBA, not interlaced) ----

def read_png(path):
    """(width, height, RGBA bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and interlace == 0, path + ": an unexpected PNG kind")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = line
        if channels == 4:
            out += line
        else:
            for x in range(width):
                out += line[x * 3:x * 3 + 3] + b"\xff"
    return width, height, bytes(out)


# ---- The headless frontend, for the screens and files to compare with ----

class Headless:
    def __init__(self, binaries, work):
        self.binaries = binaries
        self.work = work

    def run(self, program, script, folder, args=()):
        """Runs PROGRAM with the script in `folder`; returns its exit status."""
        os.makedirs(folder, exist_ok=True)
        script_path = os.path.join(folder, "keys.txt")
        with open(script_path, "w") as f:
            f.write(script)
        env = dict(os.environ, MORVA_VIDEO="headless", MORVA_SCRIPT=script_path)
        result = subprocess.run([self.binaries[program], *args], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        return result.returncode


# ---- The site on 127.0.0.1 ----

class Server:
    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def __enter__(self):
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


# ---- Keys as the browser's events ----

# name: (code, key, Windows key code, text)
NAMED_KEYS = {
    "Enter": ("Enter", "Enter", 13, None),
    "Esc": ("Escape", "Escape", 27, None),
    "Right": ("ArrowRight", "ArrowRight", 39, None),
    "Left": ("ArrowLeft", "ArrowLeft", 37, None),
    "PgDn": ("PageDown", "PageDown", 34, None),
}


def char_key(c):
    """The US keyboard's key for a letter, a digit, a space or one of - . / +"""
    if c.isalpha():
        return ("Key" + c.upper(), c, ord(c.upper()), c, 8 if c.isupper() else 0)
    if c.isdigit():
        return ("Digit" + c, c, ord(c), c, 0)
    return {" ": ("Space", " ", 32, " ", 0), "-": ("Minus", "-", 189, "-", 0), ".": ("Period", ".", 190, ".", 0),
            "/": ("Slash", "/", 191, "/", 0), "+": ("Equal", "+", 187, "+", 8)}[c]


def taken(page):
    """Waits until the program has read every key: typed faster than it reads (in a fade,
    say), keys fill the BIOS buffer and the rest are lost, as on a PC."""
    page.wait_for("morvaPage.module._MorvaWebKeysWaiting() === 0 || !morvaPage.running",
                  what="the program to read its keys")


def press(page, name):
    code, key, key_code, text = NAMED_KEYS[name]
    page.key(code, key, key_code, text)
    taken(page)


def type_text(page, text):
    for c in text:
        code, key, key_code, typed, modifiers = char_key(c)
        page.key(code, key, key_code, typed, modifiers)
        taken(page)


# ---- The page ----

MATCHER = r"""
window.morvaTest = {
  label: null, matched: null, candidates: [], width: 0, height: 0, pictures: 0, last: '',
  expect(label, width, height, encoded) {
    this.label = label;
    this.matched = null;
    this.width = width;
    this.height = height;
    this.candidates = encoded.map((e) => Uint8Array.from(atob(e), (c) => c.charCodeAt(0)));
    this.check();
  },
  // The scale-1 canvas, read back, against each expected picture.
  check() {
    if (!this.label || this.matched) return;
    this.pictures++;
    const c = document.getElementById('picture');
    if (c.width !== this.width || c.height !== this.height) {
      this.last = 'a ' + c.width + 'x' + c.height + ' picture';
      return;
    }
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let best = -1;
    for (const want of this.candidates) {
      let differ = 0;
      for (let i = 0; i < d.length; i += 4) {
        if (d[i] !== want[i] || d[i + 1] !== want[i + 1] || d[i + 2] !== want[i + 2] || d[i + 3] !== want[i + 3]) differ++;
      }
      if (differ === 0) { this.matched = this.label; return; }
      if (best < 0 || differ < best) best = differ;
    }
    this.last = best + ' pixels differ';
  },
};
morvaPage.onPicture = () => morvaTest.check();
"""


def open_page(browser_page, url):
    browser_page.goto(url)
    browser_page.wait_for("window.morvaPage && morvaPage.module && (morvaPage.running || morvaPage.status !== null)",
                          what="the program to start")
    browser_page.evaluate(MATCHER)


def expect_screen(page, label, pngs, work, timeout=90):
    """Waits until the canvas shows one of the pictures (PNG files)."""
    pictures = [read_png(p) for p in pngs]
    width, height = pictures[0][0], pictures[0][1]
    encoded = [base64.b64encode(p[2]).decode() for p in pictures]
    page.evaluate("morvaTest.expect(%s, %d, %d, %s)" % (json.dumps(label), width, height, json.dumps(encoded)))
    try:
        page.wait_for("morvaTest.matched === %s" % json.dumps(label), timeout=timeout, what=label)
    except BrowserError:
        shot = os.path.join(work, "mismatch-" + label + ".png")
        data = page.evaluate("document.getElementById('picture').toDataURL('image/png')")
        with open(shot, "wb") as f:
            f.write(base64.b64decode(data.split(",", 1)[1]))
        last = page.evaluate("morvaTest.last")
        raise Failure("%s: the canvas never showed %s (last: %s; the canvas is in %s)" %
                      (label, ", ".join(os.path.basename(p) for p in pngs), last, shot))


def check_screen_shape(page, label):
    """The screen is 4:3 whatever the mode, inside the window, and its own pixels are
    whole multiples of the picture's (each picture pixel a block)."""
    shape = page.evaluate("""(() => {
        const s = document.getElementById('screen'), p = document.getElementById('picture');
        const r = s.getBoundingClientRect();
        return {w: r.width, h: r.height, top: r.top, bottom: r.bottom, right: r.right,
                viewW: document.documentElement.clientWidth, viewH: innerHeight,
                kx: s.width / p.width, ky: s.height / p.height, pw: p.width}; })()""")
    check(abs(shape["w"] * 3 - shape["h"] * 4) <= 4, "%s: the screen is %gx%g, not 4:3" % (label, shape["w"], shape["h"]))
    check(shape["top"] >= 0 and shape["bottom"] <= shape["viewH"] + 1 and shape["right"] <= shape["viewW"] + 1,
          "%s: the screen does not fit the window: %s" % (label, shape))
    check(shape["kx"] == int(shape["kx"]) and shape["ky"] == int(shape["ky"]) and shape["kx"] >= 1,
          "%s: the canvas is not a whole multiple of the picture: %s" % (label, shape))


def status_of(page):
    return page.evaluate("morvaPage.status")


# ---- screens ----

def test_screens(args, browser, server, headless):
    folder = os.path.join(args.work, "applicant")
    script = """shot menu.png
key Right
shot coder.png
key Enter
shot page1.png
text Jet
shot typed.png
key PgDn
shot page2.png
key Esc
shot menu-again.png
key Esc
at-exit shot end.png
"""
    check(headless.run("applicant", script, folder) == 0, "headless applicant failed")
    page = browser.new_page(1280, 800)
    open_page(page, server.url + "?program=applicant")
    in_folder = lambda n: os.path.join(folder, n)  # noqa: E731
    expect_screen(page, "applicant menu", [in_folder("menu.png")], args.work)
    check_screen_shape(page, "the title menu (320x200)")
    press(page, "Right")
    expect_screen(page, "applicant menu on coder", [in_folder("coder.png")], args.work)
    press(page, "Enter")
    expect_screen(page, "applicant page 1", [in_folder("page1.png")], args.work)
    check_screen_shape(page, "the form (720x400)")
    type_text(page, "Jet")
    expect_screen(page, "applicant typed", [in_folder("typed.png")], args.work)
    press(page, "PgDn")
    expect_screen(page, "applicant page 2", [in_folder("page2.png")], args.work)
    press(page, "Esc")
    expect_screen(page, "applicant menu again", [in_folder("menu-again.png")], args.work)
    press(page, "Esc")
    expect_screen(page, "applicant end", [in_folder("end.png")], args.work)
    page.wait_for("morvaPage.status !== null", what="applicant to end")
    check(status_of(page) == 0, "applicant ended with %r" % status_of(page))
    check(page.evaluate("!document.getElementById('ended').hidden"), "no way to start applicant again")
    page.screenshot(os.path.join(args.work, "applicant-ended-1280x800.png"))

    # boardad: its first frames, one by one at the machine's pace, then the end screen
    # after a key.
    frames = 70
    folder = os.path.join(args.work, "boardad")
    script = "".join("shot frame%03d.png\nwait 28\n" % n for n in range(1, frames + 1))
    script += "key Esc\nat-exit shot end.png\n"
    check(headless.run("boardad", script, folder) == 0, "headless boardad failed")
    page = browser.new_page(1280, 800)
    page.goto(server.url + "?program=boardad")
    # The first picture the page shows is one of the advertisement's first frames.
    page.evaluate("""window.morvaFirst = null;
        morvaPage.onPicture = (c) => { if (!window.morvaFirst)
          window.morvaFirst = c.toDataURL('image/png'); };""")
    first = page.wait_for("window.morvaFirst", what="boardad's first picture")
    with open(os.path.join(args.work, "boardad-first.png"), "wb") as f:
        f.write(base64.b64decode(first.split(",", 1)[1]))
    _, _, got = read_png(os.path.join(args.work, "boardad-first.png"))
    candidates = {read_png(os.path.join(folder, "frame%03d.png" % n))[2]: n for n in range(1, frames + 1)}
    check(got in candidates, "boardad's first picture is none of its first %d frames (boardad-first.png)" % frames)
    print("boardad: the first picture shown is frame %d" % candidates[got])
    page.screenshot(os.path.join(args.work, "boardad-1280x800.png"))
    page.evaluate(MATCHER)
    press(page, "Esc")
    expect_screen(page, "boardad end", [os.path.join(folder, "end.png")], args.work)
    page.wait_for("morvaPage.status !== null", what="boardad to end")
    check(status_of(page) == 0, "boardad ended with %r" % status_of(page))


# ---- a burst of keys ----

BURST = 100
# The BIOS buffer holds 15 keystrokes: of a burst that comes before the program reads
# any, the rest are lost, each with the keyboard's short beep.
KEPT_OF_BURST = 15
# Keys the page holds for the program (web_host.h): beyond them a flood is dropped
# without beeping for each.
QUEUED_KEYS = 128


def key_burst(page, code, key, key_code, text, count=BURST):
    """BURST presses of one key, all in one turn of the page's event loop (as a fast
    typist, a key repeat of the system or a stuck key can bring them)."""
    page.evaluate("""(() => {
        const s = document.activeElement;
        for (let i = 0; i < %d; i++) {
          const init = {code: %s, key: %s, keyCode: %d, bubbles: true, cancelable: true};
          s.dispatchEvent(new KeyboardEvent('keydown', init));
          s.dispatchEvent(new KeyboardEvent('keyup', init));
        }
      })()""" % (count, json.dumps(code), json.dumps(key), key_code))


def expect_lost_with_bells(page, what, bells_before, lost=BURST - KEPT_OF_BURST):
    want = bells_before + lost
    page.wait_for("morvaPage.error !== null || morvaPage.bells >= %d" % want, timeout=120,
                  what="%s: a beep for each of the %d lost keys" % (what, lost))
    check(page.evaluate("morvaPage.error") is None, "%s: %s" % (what, page.evaluate("morvaPage.error")))
    taken(page)
    check(page.evaluate("morvaPage.bells") == want,
          "%s: %d beeps for %d lost keys" % (what, page.evaluate("morvaPage.bells") - bells_before, lost))


def test_burst(args, browser, server, headless):
    folder = os.path.join(args.work, "applicant")
    fill = "a" * KEPT_OF_BURST
    script = ("key Right\nshot coder.png\nkey Left\nkey Enter\ntext %s\nshot field.png\ntext %s\nshot flood.png\n"
              "key Esc\nkey Esc\n" % (fill, "b" * KEPT_OF_BURST))
    check(headless.run("applicant", script, folder) == 0, "headless applicant failed")
    in_folder = lambda n: os.path.join(folder, n)  # noqa: E731

    page = browser.new_page(1280, 800)
    open_page(page, server.url + "?program=applicant")
    page.wait_for("morvaPage.frames > 0 && document.getElementById('picture').width === 320",
                  what="the title menu")
    # At the title menu: letters are no menu keys; the program goes on and takes the next key.
    key_burst(page, "KeyX", "x", 88, "x")
    expect_lost_with_bells(page, "the title menu", 0)
    check(page.evaluate("morvaPage.running"), "applicant ended after a burst of keys at the title menu")
    press(page, "Right")
    expect_screen(page, "title menu after the burst", [in_folder("coder.png")], args.work)
    press(page, "Left")
    press(page, "Enter")
    # In a field: the first 15 letters, typed.
    bells = page.evaluate("morvaPage.bells")
    key_burst(page, "KeyA", "a", 65, "a")
    expect_lost_with_bells(page, "a field", bells)
    expect_screen(page, "the field after the burst", [in_folder("field.png")], args.work)
    page.screenshot(os.path.join(args.work, "field-after-burst-1280x800.png"))
    # A flood (a page script, a stuck key): the page holds 128 keys for the program and
    # drops the rest; the program goes on.
    bells = page.evaluate("morvaPage.bells")
    key_burst(page, "KeyB", "b", 66, "b", count=5000)
    expect_lost_with_bells(page, "a flood of keys", bells, lost=QUEUED_KEYS - KEPT_OF_BURST)
    expect_screen(page, "the field after the flood", [in_folder("flood.png")], args.work)

    # boardad in its animation: the first key ends it, as any key does, after the beeps.
    folder = os.path.join(args.work, "boardad")
    check(headless.run("boardad", "wait 70\nkey Esc\nat-exit shot end.png\n", folder) == 0, "headless boardad failed")
    page = browser.new_page(1280, 800)
    open_page(page, server.url + "?program=boardad")
    page.wait_for("morvaPage.frames > 10", what="boardad's animation")
    key_burst(page, "Escape", "Escape", 27, None)
    expect_lost_with_bells(page, "boardad's animation", 0)
    expect_screen(page, "boardad's end after the burst", [os.path.join(folder, "end.png")], args.work)
    page.wait_for("morvaPage.status !== null", what="boardad to end")
    check(status_of(page) == 0, "boardad ended with %r after a burst of keys" % status_of(page))
    check(page.evaluate("morvaPage.error") is None, "boardad: %s" % page.evaluate("morvaPage.error"))


# ---- keys ----

# Every row of the page's table (web_keys.cpp) as a US keyboard sends it, and what a PC's
# BIOS reads for that key: (code, key, Windows key code, text, location, BIOS code or
# None when the key is not the machine's). Letters and digits are rows too.
US_KEYS = [
    ("Escape", "Escape", 27, None, 0, 0x011B),
    # F3, F5, F6 and F11 are the browser's (BROWSER_KEYS).
    ("F1", "F1", 112, None, 0, 0x3B00), ("F2", "F2", 113, None, 0, 0x3C00),
    ("F4", "F4", 115, None, 0, 0x3E00),
    ("F7", "F7", 118, None, 0, 0x4100), ("F8", "F8", 119, None, 0, 0x4200), ("F9", "F9", 120, None, 0, 0x4300),
    ("F10", "F10", 121, None, 0, 0x4400), ("F12", "F12", 123, None, 0, None),
    ("PrintScreen", "PrintScreen", 44, None, 0, None), ("ScrollLock", "ScrollLock", 145, None, 0, None),
    ("Pause", "Pause", 19, None, 0, None),
    ("Backquote", "`", 192, "`", 0, 0x2960),
    ("Digit1", "1", 49, "1", 0, 0x0231), ("Digit2", "2", 50, "2", 0, 0x0332), ("Digit3", "3", 51, "3", 0, 0x0433),
    ("Digit4", "4", 52, "4", 0, 0x0534), ("Digit5", "5", 53, "5", 0, 0x0635), ("Digit6", "6", 54, "6", 0, 0x0736),
    ("Digit7", "7", 55, "7", 0, 0x0837), ("Digit8", "8", 56, "8", 0, 0x0938), ("Digit9", "9", 57, "9", 0, 0x0A39),
    ("Digit0", "0", 48, "0", 0, 0x0B30), ("Minus", "-", 189, "-", 0, 0x0C2D), ("Equal", "=", 187, "=", 0, 0x0D3D),
    ("Backspace", "Backspace", 8, None, 0, 0x0E08),
    ("BracketLeft", "[", 219, "[", 0, 0x1A5B), ("BracketRight", "]", 221, "]", 0, 0x1B5D),
    ("Backslash", "\\", 220, "\\", 0, 0x2B5C), ("Semicolon", ";", 186, ";", 0, 0x273B),
    ("Quote", "'", 222, "'", 0, 0x2827), ("Enter", "Enter", 13, None, 0, 0x1C0D),
    # The 102nd key as a German layout labels it: the character with its US scan code.
    ("IntlBackslash", "<", 226, "<", 0, 0x333C),
    ("Comma", ",", 188, ",", 0, 0x332C), ("Period", ".", 190, ".", 0, 0x342E), ("Slash", "/", 191, "/", 0, 0x352F),
    ("Space", " ", 32, " ", 0, 0x3920),
    ("Insert", "Insert", 45, None, 0, 0x5200), ("Delete", "Delete", 46, None, 0, 0x5300),
    ("Home", "Home", 36, None, 0, 0x4700), ("End", "End", 35, None, 0, 0x4F00),
    ("PageUp", "PageUp", 33, None, 0, 0x4900), ("PageDown", "PageDown", 34, None, 0, 0x5100),
    ("ArrowUp", "ArrowUp", 38, None, 0, 0x4800), ("ArrowDown", "ArrowDown", 40, None, 0, 0x5000),
    ("ArrowLeft", "ArrowLeft", 37, None, 0, 0x4B00), ("ArrowRight", "ArrowRight", 39, None, 0, 0x4D00),
    # The keypad with Num Lock on: its characters, with the keypad's scan codes.
    ("NumpadDivide", "/", 111, "/", 3, 0x352F), ("NumpadMultiply", "*", 106, "*", 3, 0x372A),
    ("NumpadSubtract", "-", 109, "-", 3, 0x4A2D), ("NumpadAdd", "+", 107, "+", 3, 0x4E2B),
    ("NumpadEnter", "Enter", 13, None, 3, 0x1C0D), ("NumpadDecimal", ".", 110, ".", 3, 0x532E),
    ("Numpad0", "0", 96, "0", 3, 0x5230), ("Numpad1", "1", 97, "1", 3, 0x4F31), ("Numpad2", "2", 98, "2", 3, 0x5032),
    ("Numpad3", "3", 99, "3", 3, 0x5133), ("Numpad4", "4", 100, "4", 3, 0x4B34), ("Numpad5", "5", 101, "5", 3, 0x4C35),
    ("Numpad6", "6", 102, "6", 3, 0x4D36), ("Numpad7", "7", 103, "7", 3, 0x4737), ("Numpad8", "8", 104, "8", 3, 0x4838),
    ("Numpad9", "9", 105, "9", 3, 0x4939),
]
LETTER_SCANS = {"a": 0x1E, "b": 0x30, "c": 0x2E, "d": 0x20, "e": 0x12, "f": 0x21, "g": 0x22, "h": 0x23, "i": 0x17,
                "j": 0x24, "k": 0x25, "l": 0x26, "m": 0x32, "n": 0x31, "o": 0x18, "p": 0x19, "q": 0x10, "r": 0x13,
                "s": 0x1F, "t": 0x14, "u": 0x16, "v": 0x2F, "w": 0x11, "x": 0x2D, "y": 0x15, "z": 0x2C}
US_KEYS += [("Key" + c.upper(), c, ord(c.upper()), c, 0, LETTER_SCANS[c] << 8 | ord(c)) for c in sorted(LETTER_SCANS)]

ALT, CTRL, SHIFT = 1, 2, 8
# Keys with modifiers and from other layouts: (what, code, key, key code, text, location,
# modifiers, what the program reads: a BIOS code, "break", or None).
MORE_KEYS = [
    ("Alt+Z", "KeyZ", "z", 90, None, 0, ALT, 0x2C00),
    ("Alt+F1", "F1", "F1", 112, None, 0, ALT, 0x6800),
    ("Ctrl+A", "KeyA", "a", 65, None, 0, CTRL, 0x1E01),
    ("Shift+A", "KeyA", "A", 65, "A", 0, SHIFT, 0x1E41),
    ("Ctrl+F3", "F3", "F3", 114, None, 0, CTRL, 0x6000),
    ("Shift+F5", "F5", "F5", 116, None, 0, SHIFT, 0x5800),
    ("Shift+F10", "F10", "F10", 121, None, 0, SHIFT, 0x5D00),
    ("keypad 8 with Num Lock off", "Numpad8", "ArrowUp", 104, None, 3, 0, 0x4800),
    ("e acute (French layout)", "Digit2", "\u00e9", 50, "\u00e9", 0, 0, 0x0082),
    ("Ctrl+Pause", "Pause", "Pause", 19, None, 0, CTRL, "break"),
    ("Shift alone", "ShiftLeft", "Shift", 16, None, 1, SHIFT, None),
    ("Ctrl+. (nothing on a PC)", "Period", ".", 190, None, 0, CTRL, None),
]

SENTINEL = ("KeyQ", "q", 81, "q", 0, 0x1071)

# The browser's own keys, which the page leaves to it: (what, code, key, Ctrl, Shift, Alt, Meta).
BROWSER_KEYS = [
    ("F5 (reload)", "F5", "F5", 0, 0, 0, 0), ("Ctrl+R", "KeyR", "r", 1, 0, 0, 0), ("Ctrl+Shift+R", "KeyR", "R", 1, 1, 0, 0),
    ("Ctrl+F5", "F5", "F5", 1, 0, 0, 0),
    ("Ctrl+L (address)", "KeyL", "l", 1, 0, 0, 0), ("Alt+D", "KeyD", "d", 0, 0, 1, 0), ("F6", "F6", "F6", 0, 0, 0, 0),
    ("Ctrl+T (tab)", "KeyT", "t", 1, 0, 0, 0), ("Ctrl+W", "KeyW", "w", 1, 0, 0, 0),
    ("Ctrl+Shift+T", "KeyT", "T", 1, 1, 0, 0), ("Ctrl+Tab", "Tab", "Tab", 1, 0, 0, 0),
    ("Ctrl+Shift+Tab", "Tab", "Tab", 1, 1, 0, 0), ("Ctrl+PageDown", "PageDown", "PageDown", 1, 0, 0, 0),
    ("Ctrl+PageUp", "PageUp", "PageUp", 1, 0, 0, 0), ("Ctrl+1", "Digit1", "1", 1, 0, 0, 0),
    ("Ctrl+9", "Digit9", "9", 1, 0, 0, 0),
    ("Ctrl+N (window)", "KeyN", "n", 1, 0, 0, 0), ("Ctrl+Shift+N", "KeyN", "N", 1, 1, 0, 0),
    ("Alt+F4", "F4", "F4", 0, 0, 1, 0),
    ("Ctrl+= (zoom)", "Equal", "=", 1, 0, 0, 0), ("Ctrl++", "Equal", "+", 1, 1, 0, 0),
    ("Ctrl+-", "Minus", "-", 1, 0, 0, 0), ("Ctrl+0", "Digit0", "0", 1, 0, 0, 0),
    ("Ctrl+keypad +", "NumpadAdd", "+", 1, 0, 0, 0), ("Ctrl+keypad -", "NumpadSubtract", "-", 1, 0, 0, 0),
    ("Ctrl+F (find)", "KeyF", "f", 1, 0, 0, 0), ("F3", "F3", "F3", 0, 0, 0, 0), ("Ctrl+G", "KeyG", "g", 1, 0, 0, 0),
    ("Ctrl+P (print)", "KeyP", "p", 1, 0, 0, 0), ("F11 (full screen)", "F11", "F11", 0, 0, 0, 0),
    ("Ctrl+V (paste)", "KeyV", "v", 1, 0, 0, 0), ("Shift+Insert", "Insert", "Insert", 0, 1, 0, 0),
    ("Tab (out of the screen)", "Tab", "Tab", 0, 0, 0, 0), ("Shift+Tab", "Tab", "Tab", 0, 1, 0, 0),
    ("Cmd+R", "KeyR", "r", 0, 0, 0, 1), ("Cmd+Q", "KeyQ", "q", 0, 0, 0, 1),
]


def test_keys(args, browser, server, headless):
    page = browser.new_page(1280, 800)
    page.goto(server.url + "?program=keys")
    page.wait_for("window.morvaPage && morvaPage.running", what="the key program to start")
    # What the page left to the browser: each keydown, seen after the page's own handler.
    page.evaluate("""window.morvaMarker = 'still here';
        window.morvaKeyDowns = [];
        window.addEventListener('keydown', (e) => morvaKeyDowns.push([e.code, e.defaultPrevented]));""")
    rows = [(code, code, key, kc, text, loc, 0, bios) for code, key, kc, text, loc, bios in US_KEYS]
    rows += [(what, code, key, kc, text, loc, mods, bios) for what, code, key, kc, text, loc, mods, bios in MORE_KEYS]
    failures = []
    read = 0
    for what, code, key, key_code, text, location, modifiers, bios in rows:
        before = page.evaluate("morvaKeyDowns.length")
        page.key(code, key, key_code, text, modifiers=modifiers, location=location)
        if bios is None:
            # Nothing reaches the program: the next thing it reads is the sentinel key.
            page.key(*SENTINEL[:4])
            want = ["key %04X" % SENTINEL[5]]
        else:
            want = ["break" if bios == "break" else "key %04X" % bios]
        try:
            lines = page.wait_for("morvaPage.output.length >= %d && morvaPage.output.slice(%d)" %
                                  (read + len(want), read), what="the program to read " + what)
        except BrowserError as e:
            failures.append(str(e))
            break
        read += len(lines)
        if lines != want:
            failures.append("%s: the program read %s, a PC gives %s" % (what, lines, want))
        prevented = page.evaluate("morvaKeyDowns[%d]" % before)
        if prevented is None or prevented[1] != (bios is not None):
            failures.append("%s: the page %s the browser's use of it" %
                            (what, "kept" if bios is not None else "took"))
    # The page's button for keyboards without Pause.
    if not failures:
        page.click(*page.center_of("#break-button"))
        try:
            lines = page.wait_for("morvaPage.output.length > %d && morvaPage.output.slice(%d)" % (read, read),
                                  what="the program to see the Ctrl+Break button")
            read += len(lines)
            if lines != ["break"]:
                failures.append("the Ctrl+Break button: the program read %s" % lines)
        except BrowserError as e:
            failures.append(str(e))
    check(not failures, "\n".join(failures))
    check(page.evaluate("window.morvaMarker") == "still here", "the page was left or reloaded")
    check(page.evaluate("document.activeElement && document.activeElement.id") == "screen",
          "the screen lost the keyboard's focus")
    print("%d keys read as a PC reads them" % len(rows))

    # The browser's keys: sent as the page's own events (a real F5 would reload), each
    # one's default left to the browser and nothing for the program.
    for what, code, key, ctrl, shift, alt, meta in BROWSER_KEYS:
        kept = page.evaluate("""document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown',
            {code: %s, key: %s, ctrlKey: %s, shiftKey: %s, altKey: %s, metaKey: %s, bubbles: true, cancelable: true}))""" %
                             (json.dumps(code), json.dumps(key), *(json.dumps(bool(m)) for m in (ctrl, shift, alt, meta))))
        if not kept:
            failures.append("%s: the page took it from the browser" % what)
    page.key(*SENTINEL[:4])
    lines = page.wait_for("morvaPage.output.length > %d && morvaPage.output.slice(%d)" % (read, read),
                          what="the program to read the key after the browser's keys")
    read += len(lines)
    if lines != ["key %04X" % SENTINEL[5]]:
        failures.append("the browser's keys reached the program: it read %s" % lines)
    check(not failures, "\n".join(failures))

    # A paste types its text, every key of it even where it outruns the BIOS buffer.
    text = "Jet\r\nx\u00e9\u20ac\t" + "y" * 40
    want = ["key %04X" % k for k in [0x244A, 0x1265, 0x1474, 0x1C0D, 0x2D78, 0x0082, 0x0F09] + [0x1579] * 40]
    page.evaluate("""(() => { const d = new DataTransfer(); d.setData('text/plain', %s);
        document.getElementById('screen').dispatchEvent(new ClipboardEvent('paste',
          {clipboardData: d, bubbles: true, cancelable: true})); })()""" % json.dumps(text))
    lines = page.wait_for("morvaPage.output.length >= %d && morvaPage.output.slice(%d)" % (read + len(want), read),
                          what="the program to read the pasted text")
    check(lines == want, "the paste typed %s, not %s" % (lines, want))
    read += len(lines)

    # A paste is typed up to its first 4096 characters.
    page.evaluate("""(() => { const d = new DataTransfer(); d.setData('text/plain', 'z'.repeat(5000));
        document.getElementById('screen').dispatchEvent(new ClipboardEvent('paste',
          {clipboardData: d, bubbles: true, cancelable: true})); })()""")
    page.wait_for("morvaPage.module._MorvaWebKeysWaiting() === 0", what="the program to read the long paste")
    page.key(*SENTINEL[:4])
    lines = page.wait_for("morvaPage.output.length > %d && morvaPage.output[morvaPage.output.length - 1] === %s && "
                          "morvaPage.output.slice(%d)" % (read, json.dumps("key %04X" % SENTINEL[5]), read),
                          what="the program to read the long paste and the key after it")
    check(lines == ["key 2C7A"] * 4096 + ["key %04X" % SENTINEL[5]],
          "a paste of 5000 characters typed %d keys" % (len(lines) - 1))
    read += len(lines)

    # A keyboard alone leaves the screen with Tab and comes back with Shift+Tab.
    page.key("Tab", "Tab", 9)
    page.wait_for("document.activeElement && document.activeElement.id !== 'screen'", what="Tab out of the screen")
    page.key("Tab", "Tab", 9, modifiers=SHIFT)
    page.wait_for("document.activeElement && document.activeElement.id === 'screen'", what="Shift+Tab back")
    check(page.evaluate("getComputedStyle(document.getElementById('screen')).outlineColor") != "rgba(0, 0, 0, 0)",
          "no outline shows that the screen has the keys")
    check(page.evaluate("morvaPage.output.length") == read, "Tab or Shift+Tab reached the program")


# ---- files ----

# A whole artist application, one answer a field (Enter after each).
ANSWERS = ["Jet", "JT", "Jan Tomsen", "Delft", "+31 555 0100", "jet/morva", "none", "pixels and ANSI",
           "27", "8", "N", "Deluxe Paint", "ACiD", "MORVA WHQ", "4", "2", "Amiga", "PC", "-", "logos", "fonts",
           "no", "-", "thanks"]


def application_script(answers):
    return "key Enter\n" + "".join(("text %s\n" % a if a else "") + "key Enter\n" for a in answers)


def type_application(page, answers):
    press(page, "Enter")
    for answer in answers:
        type_text(page, answer)
        press(page, "Enter")


def upload(page, path):
    element = page.send("Runtime.evaluate", {"expression": "document.getElementById('upload')"})["result"]
    page.send("DOM.setFileInputFiles", {"files": [path], "objectId": element["objectId"]})
    name = os.path.basename(path)
    page.wait_for("[...document.querySelectorAll('#file-list a')].some((a) => a.textContent === %s)" %
                  json.dumps(name), what=name + " in the page's list")


def viewer_shot(headless, folder, record_path, typed):
    os.makedirs(folder, exist_ok=True)
    shutil.copy(record_path, os.path.join(folder, os.path.basename(record_path)))
    status = headless.run("applicant", "text %s\nkey Enter\nshot page1.png\nkey Esc\nat-exit shot end.png\n" % typed,
                          folder, ["/VIEW"])
    return status, os.path.join(folder, "page1.png"), os.path.join(folder, "end.png")


def view_upload(page, path, typed, label, png, work):
    """Uploads a file, starts the viewer again and opens it by `typed`: the canvas must
    show the picture `png` (the headless frontend's)."""
    upload(page, path)
    page.evaluate("document.getElementById('again').click()")
    page.wait_for("morvaPage.running", what="the viewer to start again")
    type_text(page, typed)
    press(page, "Enter")
    expect_screen(page, label, [png], work)


def test_files(args, browser, server, headless):
    saved = os.path.join(args.work, "saved")
    check(headless.run("applicant", application_script(ANSWERS) + "key Esc\n", saved) == 0,
          "headless applicant failed")
    record = os.path.join(saved, "JT-art.APP")
    check(os.path.exists(record), "the headless frontend saved no JT-art.APP")
    with open(record, "rb") as f:
        want = f.read()

    page = browser.new_page(1280, 800)
    open_page(page, server.url + "?program=applicant")
    type_application(page, ANSWERS)
    page.wait_for("[...document.querySelectorAll('#file-list a')].some((a) => a.textContent === 'JT-art.APP')",
                  what="JT-art.APP in the list of kept files")
    page.screenshot(os.path.join(args.work, "applicant-saved-1280x800.png"))
    got = page.evaluate("""(async () => {
        const a = [...document.querySelectorAll('#file-list a')].find((a) => a.textContent === 'JT-art.APP');
        const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
        return [a.download, btoa(String.fromCharCode(...bytes))]; })()""")
    check(got[0] == "JT-art.APP", "the download is named %r" % got[0])
    check(base64.b64decode(got[1]) == want, "the download differs from the headless frontend's JT-art.APP")

    # After a reload the file is still there, and the viewer opens it by name.
    page.reload()
    page.wait_for("[...document.querySelectorAll('#file-list a')].some((a) => a.textContent === 'JT-art.APP')",
                  what="JT-art.APP in the list after a reload")
    status, page1, _ = viewer_shot(headless, os.path.join(args.work, "viewer"), record, "jt-art.app")
    check(status == 0, "headless viewer failed")
    page.goto(server.url + "?program=applicant&args=/VIEW")
    page.wait_for("morvaPage.running", what="the viewer to start")
    page.evaluate(MATCHER)
    type_text(page, "jt-art.app")
    press(page, "Enter")
    expect_screen(page, "the kept application in the viewer", [page1], args.work)
    page.screenshot(os.path.join(args.work, "viewer-1280x800.png"))
    press(page, "Esc")
    page.wait_for("morvaPage.status !== null", what="the viewer to end")

    # A file of the user's own, added to the folder.
    mine = os.path.join(args.work, "mine")
    os.makedirs(mine, exist_ok=True)
    check(headless.run("applicant", "key Right\nkey Right\n" + application_script(["Muse", "MU"] + [""] * 22) +
                       "key Esc\n", mine) == 0, "headless applicant failed")
    uploaded = os.path.join(mine, "MU-mus.APP")
    status, page1, _ = viewer_shot(headless, os.path.join(args.work, "viewer-mine"), uploaded, "MU-mus.APP")
    check(status == 0, "headless viewer failed")
    view_upload(page, uploaded, "MU-mus.APP", "the uploaded application in the viewer", page1, args.work)
    press(page, "Esc")
    page.wait_for("morvaPage.status !== null", what="the viewer to end")

    # A file shorter than a record: runtime error 100 on the screen, as the headless
    # frontend shows it, and as the exit status.
    short = os.path.join(args.work, "short", "short.APP")
    os.makedirs(os.path.dirname(short), exist_ok=True)
    with open(short, "wb") as f:
        f.write(want[:1000])
    status, _, end = viewer_shot(headless, os.path.join(args.work, "viewer-short"), short, "short.APP")
    check(status == 100, "headless viewer of a short file ended with %d" % status)
    view_upload(page, short, "short.APP", "runtime error 100", end, args.work)
    page.wait_for("morvaPage.status !== null", what="the viewer to end")
    check(status_of(page) == 100, "the viewer of a short file ended with %r" % status_of(page))
    check("Runtime error 100" in page.evaluate("document.getElementById('ended-text').textContent + "
                                               "morvaPage.output.join('\\n')"),
          "no runtime error 100 on the page")
    page.screenshot(os.path.join(args.work, "runtime-error-1280x800.png"))


# ---- sound ----

# Counts the audio contexts the page makes and the tones it starts on them (not those of
# an OfflineAudioContext), from before the page's own scripts.
AUDIO_PROBE = """
window.morvaAudio = {contexts: 0, started: 0};
(() => {
  const Real = window.AudioContext;
  window.AudioContext = function (options) { morvaAudio.contexts++; return new Real(options); };
  window.AudioContext.prototype = Real.prototype;
  const start = AudioScheduledSourceNode.prototype.start;
  AudioScheduledSourceNode.prototype.start = function () {
    if (!(this.context instanceof OfflineAudioContext)) morvaAudio.started++;
    return start.apply(this, arguments);
  };
})();
"""

KEY_LOST_HZ = 1193182 / 678
RATE = 48000
QUANTUM = 128  # frames of one Web Audio render quantum


def lost_key_beep(page, bells):
    """16 keys in one turn: one does not fit in the BIOS buffer and beeps."""
    key_burst(page, "KeyX", "x", 88, "x", count=16)
    page.wait_for("morvaPage.bells >= %d" % (bells + 1), what="the beep of a lost key")
    taken(page)
    check(page.evaluate("morvaPage.bells") == bells + 1, "16 keys gave %d beeps" % (page.evaluate("morvaPage.bells") - bells))
    return bells + 1


def test_sound(args, browser, server, headless):
    page = browser.new_page(1280, 800)
    page.before_each_document(AUDIO_PROBE)
    open_page(page, server.url + "?program=applicant")
    page.wait_for("morvaPage.frames > 0 && document.getElementById('picture').width === 320", what="the title menu")
    check(page.evaluate("document.getElementById('sound-button').getAttribute('aria-pressed')") == "true",
          "the sound is not on at a first visit")
    # Before the visitor's first click or key no audio context is made; the page's own
    # events are no gesture.
    bells = lost_key_beep(page, 0)
    check(page.evaluate("morvaAudio.contexts") == 0, "an audio context before the first gesture")
    page.key("ShiftLeft", "Shift", 16, modifiers=SHIFT)  # a real key: the first gesture
    page.wait_for("morvaAudio.contexts === 1", what="the audio context after the first key")

    bells = lost_key_beep(page, bells)
    page.wait_for("morvaAudio.started === 1", what="the lost key's beep played")
    # The beep as the page plays it, rendered: the machine's pitch and length, then silence.
    heard = page.evaluate("morvaPage.sound.heard")
    ons = [i for i, h in enumerate(heard) if h[0]]
    check(ons and ons[-1] + 1 < len(heard) and not heard[ons[-1] + 1][0],
          "the page heard no tone with its end: %s" % heard)
    tone = heard[ons[-1]:ons[-1] + 2]
    check(abs(tone[0][1] - KEY_LOST_HZ) < 0.01, "the page heard %r Hz, the lost key's beep is %g" % (tone[0][1], KEY_LOST_HZ))
    # The machine's clock counts whole microseconds; the page's times are milliseconds
    # as floating point, whose difference can fall a hair short (62.49999...).
    machine_ms = round((tone[1][2] - tone[0][2]) * 1000) / 1000
    check(62.5 <= machine_ms < 1000, "the machine's beep lasted %g ms" % machine_ms)
    seconds = 0.1 + machine_ms / 1000 + 0.2
    data = page.evaluate("""(async () => {
        const samples = await morvaPage.sound.render(%s, %g, %d);
        const bytes = new Uint8Array(samples.buffer);
        let s = '';
        for (let i = 0; i < bytes.length; i += 8192) s += String.fromCharCode(...bytes.subarray(i, i + 8192));
        return btoa(s); })()""" % (json.dumps(tone), seconds, RATE))
    raw = base64.b64decode(data)
    samples = struct.unpack("<%df" % (len(raw) // 4), raw)
    sounding = [i for i, v in enumerate(samples) if abs(v) > 1e-4]
    check(sounding, "the rendered beep is silent")
    first, last = sounding[0], sounding[-1]
    length = last - first + 1
    want = machine_ms / 1000 * RATE
    check(abs(length - want) <= QUANTUM, "the beep sounds %d samples, the machine's %.0f" % (length, want))
    check(len(samples) - last > 0.15 * RATE, "no silence after the beep")
    crossings = sum(1 for i in range(first + 1, last + 1) if (samples[i - 1] < 0) != (samples[i] < 0))
    hz = crossings / 2 / (length / RATE)
    check(abs(hz - KEY_LOST_HZ) / KEY_LOST_HZ < 0.02, "the beep's pitch is %.1f Hz, the machine's %.1f" % (hz, KEY_LOST_HZ))
    peak = max(abs(v) for v in samples)
    check(0.15 < peak < 0.4, "the beep's loudness is %.2f of full scale" % peak)

    # The button silences it, and the choice outlives a reload.
    page.click(*page.center_of("#sound-button"))
    check(page.evaluate("document.getElementById('sound-button').getAttribute('aria-pressed')") == "false",
          "the sound button did not turn the sound off")
    page.evaluate("document.getElementById('screen').focus()")
    bells = lost_key_beep(page, bells)
    check(page.evaluate("morvaAudio.started") == 1, "a beep played with the sound off")
    page.reload()
    page.wait_for("window.morvaPage && morvaPage.running", what="applicant after a reload")
    check(page.evaluate("document.getElementById('sound-button').getAttribute('aria-pressed')") == "false",
          "the sound is on again after a reload")
    page.key("ShiftLeft", "Shift", 16, modifiers=SHIFT)
    lost_key_beep(page, 0)
    check(page.evaluate("morvaAudio.started") == 0, "a beep played after a reload with the sound off")


# ---- the page: loading, names, size, embedded, without WebAssembly ----

def visible(page, selector):
    return page.evaluate("(() => { const e = document.querySelector(%s); return !!e && e.getClientRects().length > 0; })()"
                         % json.dumps(selector))


def test_page(args, browser, server, headless):
    # A sign of loading until the first picture: with the module held back it stays.
    page = browser.new_page(1280, 800)
    page.send("Network.enable")
    page.send("Network.setBlockedURLs", {"urls": ["*morva.wasm"]})
    page.goto(server.url + "?program=applicant")
    check(visible(page, "#loading"), "no sign of loading while the module is not there")
    page.send("Network.setBlockedURLs", {"urls": []})
    page.goto(server.url + "?program=APPLICANT")
    page.wait_for("window.morvaPage && morvaPage.frames > 0", what="the first picture of ?program=APPLICANT")
    check(not visible(page, "#loading"), "the loading sign stays after the first picture")
    check(page.evaluate("morvaPage.program") == "applicant", "?program=APPLICANT is not applicant")

    # An unknown name: the chooser, with the bar and the title of the chooser.
    page.goto(server.url + "?program=foo")
    page.wait_for("window.morvaPage && !document.getElementById('chooser').hidden", what="the chooser for ?program=foo")
    for selector in ("#break-button", "#fullscreen-button", "#machine"):
        check(not visible(page, selector), "%s is still shown for an unknown program" % selector)
    check(page.evaluate("document.title") == "Morva application package", "the title for ?program=foo is %r" %
          page.evaluate("document.title"))
    check("foo" in page.evaluate("document.getElementById('file-note').textContent"), "no word on the unknown name")
    page.screenshot(os.path.join(args.work, "unknown-1280x800.png"))

    # A window smaller than the picture: the picture keeps 320x240 device pixels, the page scrolls.
    small = browser.new_page(300, 220, scale=1)
    open_page(small, server.url + "?program=applicant")
    small.wait_for("morvaPage.frames > 0 && document.getElementById('picture').width === 320", what="the title menu")
    box = small.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                         " return [r.width * devicePixelRatio, r.height * devicePixelRatio,"
                         " document.documentElement.scrollHeight > innerHeight]; })()")
    check(box[0] >= 320 and box[1] >= 240, "in a 300x220 window the picture is %gx%g device pixels" % (box[0], box[1]))
    check(box[2], "the small window does not scroll to the rest of the picture")
    small.screenshot(os.path.join(args.work, "applicant-300x220.png"))

    # Embedded: the screen alone, centred on black.
    embed = browser.new_page(900, 600)
    open_page(embed, server.url + "?program=applicant&embed=1")
    embed.wait_for("morvaPage.frames > 5 && document.getElementById('picture').width === 320", what="the title menu")
    for selector in ("#bar", "#files", "#touch-keys", "#ended", "#focus-hint", "#loading"):
        check(not visible(embed, selector), "%s shows in an embedded page" % selector)
    rect = embed.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                          " return [r.left, r.top, r.right, r.bottom]; })()")
    check(rect == [50, 0, 850, 600], "the embedded screen is at %s, not the 4:3 box of a 900x600 frame" % rect)
    shot = os.path.join(args.work, "embed-900x600.png")
    embed.screenshot(shot)
    width, height, pixels = read_png(shot)
    outside = [pixels[(y * width + x) * 4:(y * width + x) * 4 + 3] for y in range(0, height, 7)
               for x in list(range(0, 50, 3)) + list(range(850, 900, 3))]
    check(all(p == b"\0\0\0" for p in outside), "the embedded page shows something beside the screen (%s)" % shot)

    # Without WebAssembly: a word, not a black box.
    bare = browser.new_page(1280, 800)
    bare.before_each_document("delete window.WebAssembly;")
    bare.goto(server.url + "?program=applicant")
    bare.wait_for("window.morvaPage && morvaPage.error === 'no WebAssembly'", what="the page to see no WebAssembly")
    check(visible(bare, "#no-wasm") and "WebAssembly" in bare.evaluate("document.getElementById('no-wasm').textContent"),
          "no word that WebAssembly is missing")
    check(not visible(bare, "#loading"), "a loading sign without WebAssembly")
    bare.screenshot(os.path.join(args.work, "no-wasm-1280x800.png"))


# ---- offline ----

def test_offline(args, browser, server, headless):
    page = browser.new_page(1280, 800)
    open_page(page, server.url + "?program=applicant")
    page.wait_for("navigator.serviceWorker.controller !== null", what="the service worker to take the page")
    page.wait_for("caches.open('morva-site').then((c) => c.match('morva.wasm')).then((r) => !!r)",
                  what="the site kept by the service worker")
    # The network gone: the browser's and the server's.
    page.send("Network.enable")
    page.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0, "downloadThroughput": -1,
                                                   "uploadThroughput": -1})
    server.httpd.shutdown()
    server.httpd.server_close()
    page.reload(ignore_cache=False)
    page.wait_for("window.morvaPage && morvaPage.frames > 0 && document.getElementById('picture').width === 320",
                  what="the title menu's first picture offline")
    check(page.evaluate("morvaPage.error") is None, "offline: %s" % page.evaluate("morvaPage.error"))
    page.screenshot(os.path.join(args.work, "offline-1280x800.png"))


# ---- two tabs ----

def listed(page):
    return sorted(page.evaluate("[...document.querySelectorAll('#file-list a')].map((a) => a.textContent)"))


def downloaded(page, name):
    """The bytes of the page's download link for `name` (None when not listed)."""
    got = page.evaluate("""(async () => {
        const a = [...document.querySelectorAll('#file-list a')].find((a) => a.textContent === %s);
        if (!a) return null;
        const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
        let s = '';
        for (const b of bytes) s += String.fromCharCode(b);
        return btoa(s); })()""" % json.dumps(name))
    return None if got is None else base64.b64decode(got)


def delete_file(page, name, answer):
    """Presses the delete button of `name`, answering its question with `answer`."""
    page.evaluate("window.morvaAsked = []; window.confirm = (q) => { morvaAsked.push(q); return %s; };" %
                  ("true" if answer else "false"))
    page.evaluate("[...document.querySelectorAll('#file-list li')].find((li) => li.querySelector('a').textContent"
                  " === %s).querySelector('button.delete').click()" % json.dumps(name))
    check(page.evaluate("morvaAsked.length") == 1 and name in page.evaluate("morvaAsked[0]"),
          "deleting %s asked no question naming it" % name)


def test_tabs(args, browser, server, headless):
    # What the program saves for two applications, one with a one-letter abbreviation.
    apps = {}
    for who, answers in (("jt", ANSWERS), ("y", ["Yan", "y"] + [""] * 22)):
        folder = os.path.join(args.work, "saved-" + who)
        check(headless.run("applicant", application_script(answers) + "key Esc\n", folder) == 0,
              "headless applicant failed")
        made = [n for n in os.listdir(folder) if n not in ("keys.txt",)]
        check(len(made) == 1, "headless applicant saved %s" % made)
        with open(os.path.join(folder, made[0]), "rb") as f:
            apps[made[0]] = (answers, f.read())
    (saved_a, (answers_a, _)), (saved_b, (answers_b, _)) = sorted(apps.items(), key=lambda kv: kv[0] != "JT-art.APP")
    uploads = os.path.join(args.work, "uploads")
    os.makedirs(uploads, exist_ok=True)
    files = {"TA-ART.APP": bytes(range(256)) * 7 + bytes(208), "TB-ART.APP": bytes(2000),
             "notes.txt": b"not an application\n", "short.APP": b"x" * 999}
    for name, data in files.items():
        with open(os.path.join(uploads, name), "wb") as f:
            f.write(data)
    want = dict(files)
    want.update({name: data for name, (_, data) in apps.items()})

    a = browser.new_page(1280, 800)
    b = browser.new_page(1280, 800)
    for p in (a, b):
        open_page(p, server.url + "?program=applicant")
    # Saves and uploads in both, interleaved.
    upload(a, os.path.join(uploads, "TA-ART.APP"))
    upload(b, os.path.join(uploads, "TB-ART.APP"))
    type_application(a, answers_a)
    a.wait_for("[...document.querySelectorAll('#file-list a')].some((a) => a.textContent === %s)" %
               json.dumps(saved_a), what=saved_a + " in A's list")
    upload(b, os.path.join(uploads, "notes.txt"))
    b.wait_for("document.getElementById('file-note').textContent.includes('not an application')",
               what="a word that notes.txt is not an application")
    type_application(b, answers_b)
    b.wait_for("[...document.querySelectorAll('#file-list a')].some((a) => a.textContent === %s)" %
               json.dumps(saved_b), what="%r in B's list" % saved_b)
    upload(a, os.path.join(uploads, "short.APP"))
    a.wait_for("document.getElementById('file-note').textContent.includes('999 bytes')",
               what="a word on the size of a 999-byte .APP")
    for label, p in (("A", a), ("B", b)):
        p.reload()
        p.wait_for("window.morvaPage && morvaPage.module && document.querySelectorAll('#file-list a').length >= %d" %
                   len(want), what="every file in %s's list after a reload (it has %s)" % (label, listed(p)))
        check(listed(p) == sorted(want), "%s lists %s, not %s" % (label, listed(p), sorted(want)))
        for name, data in want.items():
            check(downloaded(p, name) == data, "%s: %s is not byte for byte what was kept" % (label, name))

    # A delete asks first, and removes that one file only.
    delete_file(a, "TB-ART.APP", False)
    check("TB-ART.APP" in listed(a), "a delete that was not confirmed removed the file")
    delete_file(a, "TB-ART.APP", True)
    a.wait_for("![...document.querySelectorAll('#file-list a')].some((a) => a.textContent === 'TB-ART.APP')",
               what="TB-ART.APP gone from A's list")
    del want["TB-ART.APP"]
    b.reload()
    b.wait_for("window.morvaPage && morvaPage.module && document.querySelectorAll('#file-list a').length > 0",
               what="B's list after a reload")
    check(listed(b) == sorted(want), "after A's delete B lists %s, not %s" % (listed(b), sorted(want)))
    b.screenshot(os.path.join(args.work, "files-1280x800.png"))

    # A file larger than the page keeps is refused, with a word.
    big = os.path.join(uploads, "huge.APP")
    with open(big, "wb") as f:
        f.truncate(1024 * 1024 + 1)
    element = a.send("Runtime.evaluate", {"expression": "document.getElementById('upload')"})["result"]
    a.send("DOM.setFileInputFiles", {"files": [big], "objectId": element["objectId"]})
    a.wait_for("document.getElementById('file-note').textContent.includes('huge.APP')", what="a word on huge.APP")
    check("huge.APP" not in listed(a), "a file over 1 MiB was kept")


# ---- phone ----

def tap(page, selector):
    x, y = page.center_of(selector)
    page.tap(x, y)


def test_phone(args, browser, server, headless):
    answers = ["Pho", "PH", "Tap Only", "", "", "", "", "strip keys", "", "", "Y"] + [""] * 12 + ["bye"]
    saved = os.path.join(args.work, "saved")
    check(headless.run("applicant", application_script(answers) + "key Esc\n", saved) == 0,
          "headless applicant failed")
    with open(os.path.join(saved, "PH-art.APP"), "rb") as f:
        want = f.read()

    page = browser.new_page(390, 844, mobile=True, touch=True, scale=2)
    page.goto(server.url)
    page.wait_for("!!(window.morvaPage && morvaPage.module) && !document.getElementById('chooser').hidden",
                  what="the chooser")
    page.screenshot(os.path.join(args.work, "chooser-390x844.png"))
    tap(page, "a.program[href='?program=applicant']")
    page.wait_for("window.morvaPage && morvaPage.running", what="applicant to start from the chooser")
    check(page.evaluate("getComputedStyle(document.getElementById('touch-keys')).display") != "none",
          "no strip of keys on a touch screen")
    page.wait_for("morvaPage.frames > 0 && document.getElementById('picture').width === 320",
                  what="the title menu")
    check_screen_shape(page, "the title menu on a phone")
    page.screenshot(os.path.join(args.work, "applicant-menu-390x844.png"))

    tap(page, "#touch-keys [data-code=Enter]")  # the artist's form
    taken(page)
    tap(page, "#keyboard-button")
    check(page.evaluate("document.activeElement.id") == "typing", "the keyboard button gave no field to type in")
    tap(page, "#keyboard-button")  # again: the system keyboard goes
    check(page.evaluate("document.activeElement.id") != "typing", "a second tap on the keyboard button kept the field")
    tap(page, "#keyboard-button")
    check(page.evaluate("document.activeElement.id") == "typing", "a third tap on the keyboard button gave no field")
    for n, answer in enumerate(answers):
        if n == 2:
            # A phone keyboard's Backspace comes as an edit of the field, not as a key.
            page.insert_text(answer[:-1] + "x")
            taken(page)
            page.evaluate("document.getElementById('typing').dispatchEvent(new InputEvent('beforeinput', "
                          "{inputType: 'deleteContentBackward', cancelable: true, bubbles: true}))")
            taken(page)
            answer = answer[-1]
        if answer:
            page.insert_text(answer)
            taken(page)
        tap(page, "#touch-keys [data-code=Enter]")
        taken(page)
        if n == 2:
            page.screenshot(os.path.join(args.work, "applicant-form-390x844.png"))
    page.wait_for("[...document.querySelectorAll('#file-list a')].some((a) => a.textContent === 'PH-art.APP')",
                  what="PH-art.APP in the list of kept files")
    got = page.evaluate("btoa(String.fromCharCode(...morvaPage.module.FS.readFile('/dos/PH-art.APP')))")
    check(base64.b64decode(got) == want, "the application typed on the phone differs from the headless one")
    tap(page, "#touch-keys [data-code=Escape]")
    page.wait_for("morvaPage.status === 0", what="applicant to end after Esc")
    page.screenshot(os.path.join(args.work, "applicant-ended-390x844.png"))


PARTS = {"screens": test_screens, "burst": test_burst, "tabs": test_tabs, "sound": test_sound,
         "page": test_page, "offline": test_offline, "keys": test_keys, "files": test_files, "phone": test_phone}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("part", choices=sorted(PARTS))
    parser.add_argument("--build", required=True, help="the browser's build folder (build-web)")
    parser.add_argument("--applicant", required=True)
    parser.add_argument("--boardad", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    site = os.path.join(args.build, "test-site" if args.part == "keys" else "site")
    missing = None
    if not os.path.exists(os.path.join(site, "morva.wasm")):
        missing = "no %s: build it with scripts/web --build-only --test-site" % site
    elif not find_chromium():
        missing = "no chromium (Debian's package chromium; scripts/deps installs it)"
    if missing:
        print(missing)
        return 1 if running_in_ci() else SKIP

    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    headless = Headless({"applicant": args.applicant, "boardad": args.boardad}, args.work)
    try:
        with Server(site) as server, Chromium() as browser:
            PARTS[args.part](args, browser, server, headless)
    except (Failure, BrowserError) as e:
        print("FAILED: %s" % e)
        return 1
    print("passed; screenshots in %s" % args.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
