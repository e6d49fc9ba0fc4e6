#!/usr/bin/env python3
"""Writes the text screens of applicant and boardad as ANSI art files in assets/art/.

The .ans files are the committed sources: the build converts them with ans2crunch, and
an artist may open and change them in any ANSI editor. This script is how they were
first drawn (the forms from their field tables, the logos from pixel letters), kept so
that they can be drawn again. Run it from anywhere: python3 assets/tools/author_screens.py
"""
import os

ART_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "art")

# CP437 glyphs used by name.
FULL, LOWER, UPPER, LEFT, RIGHT = 0xDB, 0xDC, 0xDF, 0xDD, 0xDE
LIGHT, MEDIUM, DARK = 0xB0, 0xB1, 0xB2
HLINE = 0xC4
NOTES = 0x0E  # the beamed notes glyph; it is a control code in the run-length form

GREY, DARK_GREY = 7, 8


def cp437(text):
    return text.encode("cp437")


class Screen:
    """An 80x25 text page; cells are (char, fg, bg) or None where nothing is written."""

    def __init__(self):
        self.cells = [[None] * 80 for _ in range(25)]

    def put(self, row, col, ch, fg, bg=0):
        if 1 <= row <= 25 and 1 <= col <= 80:
            self.cells[row - 1][col - 1] = (ch, fg, bg)

    def text(self, row, col, s, fg, bg=0):
        data = cp437(s) if isinstance(s, str) else bytes(s)
        for i, ch in enumerate(data):
            self.put(row, col + i, ch, fg, bg)
        return col + len(data)

    def get(self, row, col):
        if 1 <= row <= 25 and 1 <= col <= 80:
            return self.cells[row - 1][col - 1]
        return None

    def fill(self, row, col, count, ch, fg, bg=0):
        for i in range(count):
            self.put(row, col + i, ch, fg, bg)


# --- ANSI output -------------------------------------------------------------------------

ANSI_OF_PC = [0, 4, 2, 6, 1, 5, 3, 7]  # attribute colour -> SGR colour number


def sgr(state, fg, bg):
    """The SGR sequence that takes state (fg, bg) to (fg, bg); bold carries bright fg."""
    cur_fg, cur_bg = state
    params = []
    if cur_fg is None or (cur_fg >= 8 and fg < 8):
        params.append("0")
        cur_fg, cur_bg = 7, 0
    if fg >= 8 and (cur_fg < 8):
        params.append("1")
    if fg & 7 != cur_fg & 7:
        params.append(str(30 + ANSI_OF_PC[fg & 7]))
    if bg != cur_bg:
        params.append(str(40 + ANSI_OF_PC[bg]))
    return ("\x1b[" + ";".join(params) + "m").encode() if params else b""


def sauce(title, author, group, rows, size):
    def field(s, n):
        return s.encode("cp437")[:n].ljust(n, b" ")

    rec = b"SAUCE00" + field(title, 35) + field(author, 20) + field(group, 20)
    rec += b"19970412"
    rec += size.to_bytes(4, "little")
    rec += bytes([1, 1])  # character art, ANSi
    rec += (80).to_bytes(2, "little") + rows.to_bytes(2, "little") + bytes(4)
    rec += bytes([0])     # no comment lines
    rec += bytes([0x04])  # no iCE colours (bit 7 blinks); 9-pixel letter spacing
    rec += b"IBM VGA".ljust(22, b"\0")
    assert len(rec) == 128
    return rec


def to_ansi(screen, title, author="Halcyne", group="Morva"):
    """Row by row; cells not written inside a row are written as black spaces. A row that
    fills column 80 is left without a line end and the next row is reached by an absolute
    cursor move, which reads the same whether an editor wraps at once or on the next glyph."""
    out = bytearray(b"\x1b[0m")
    state = (7, 0)
    last = max((r for r in range(25) if any(screen.cells[r])), default=-1)
    row_at = 0  # the cursor's row; None after a full row (see above)
    for r in range(last + 1):
        cells = screen.cells[r]
        if not any(cells):
            continue
        if row_at is None:
            out += b"\x1b[%d;1H" % (r + 1)
        else:
            out += b"\r\n" * (r - row_at)
        end = max(c for c in range(80) if cells[c] is not None)
        for c in range(end + 1):
            ch, fg, bg = cells[c] or (32, state[0], 0)
            if ch in (32, 0, 255):
                fg = state[0]  # a blank shows only its background
            out += sgr(state, fg, bg)
            state = (fg, bg)
            assert ch not in (10, 13, 26, 27), "glyph cannot stand in an ANSI file"
            out.append(ch)
        row_at = None if end == 79 else r
    out += sgr(state, 7, 0)
    if row_at is not None:
        out += b"\r\n"
    size = len(out)
    out += b"\x1a" + sauce(title, author, group, last + 1, size)
    return bytes(out)


def save(screen, name, title, author="Halcyne"):
    path = os.path.join(ART_DIR, name)
    with open(path, "wb") as f:
        f.write(to_ansi(screen, title, author))


# --- forms ---------------------------------------------------------------------------------

def field(screen, row, label_end, label, bracket_col, dots, colon_col=None):
    """Label in grey ending at label_end, optional colon, bracket, dark dots, bracket."""
    screen.text(row, label_end - len(label) + 1, label, GREY)
    if colon_col:
        screen.text(row, colon_col, ":", GREY)
    screen.text(row, bracket_col, "[", GREY)
    screen.fill(row, bracket_col + 1, dots, ord("."), DARK_GREY)
    screen.text(row, bracket_col + 1 + dots, "]", GREY)


def footer(screen, page_text):
    screen.text(24, 40, "[", DARK_GREY)
    screen.text(24, 41, "pgup/dn to next infoform - " + page_text, GREY)
    screen.text(24, 79, "]", DARK_GREY)


def common_form():
    s = Screen()
    left = [("Handle", 16, 26), ("Abbreviation", 17, 2), ("Real Name", 18, 26),
            ("Voice Phone", 19, 20), ("Data Phone", 20, 20), ("Email address", 21, 26),
            ("City, State", 22, 26), ("Comments", 23, 61)]
    for label, row, dots in left:
        field(s, row, 13, label, 17, dots, colon_col=15)
    for label, row, dots in [("Age", 16, 3), ("Years BBSing", 17, 3), ("Board Name", 19, 17),
                             ("Board Number", 20, 17)]:
        s.text(row, 46, label, GREY)
        s.text(row, 59, ":", GREY)
        s.text(row, 61, "[", GREY)
        s.fill(row, 62, dots, ord("."), DARK_GREY)
        s.text(row, 62 + dots, "]", GREY)
    s.text(18, 46, "Are you a Sysop?", GREY)
    s.text(18, 63, "[ ]", GREY)
    s.text(21, 46, "Previous groups you were in :", GREY)
    s.text(22, 46, "[", GREY)
    s.fill(22, 47, 32, ord("."), DARK_GREY)
    s.text(22, 79, "]", GREY)
    footer(s, "page 1 of 3")
    return s


KIND_PAGES = {
    "artist": ("Morva VGA/ANSI artist application", [
        "Years drawing ANSI/VGA",
        "Number of pieces produced (approx.)",
        "How much time does it take you to complete a picture",
        "Favorite drawing program",
        "Best drawing mode (80x25, 80x50, 320x200, SVGA, Etc)",
    ], [
        "What are you best at (Logos, Pics, Original Art, Comics) :",
        "Favorite ANSI/VGA Artists :",
        "Favorite art groups :",
    ]),
    "musician": ("Morva Musician Application", [
        "Years tracking music",
        "Number of songs produced (approx.)",
        "How much time does it take you to complete a song?",
        "Trackers you use (e.g. ST3, FT2, IT, Etc)",
        "What is the longest (mins) song you've made?",
    ], [
        "What style of music are you best at/what do you prefer?  :",
        "Favorite Musicians :",
        "Favorite Music groups :",
    ]),
    "coder": ("Morva Coder Application", [
        "Years coding",
        "Number of released programs produced",
        "How much time does it take you to complete a project",
        "Languages you code in (e.g. ASM, Pascal, C, Etc)",
        "What do you wish to code for morva?",
    ], [
        "What sought of programs do you produce (BBSTRo's, BBS Utils, Apps, Etc)",
        "Favorite Coders :",
        "Favorite Demo groups/Art groups :",
    ]),
}


def kind_form(kind):
    title, short, long = KIND_PAGES[kind]
    s = Screen()
    s.text(2, 1, b"-" + bytes([HLINE] * 72) + b"-" + bytes([HLINE]) + b" -  -", DARK_GREY)
    s.text(3, 1, title, GREY)
    s.text(3, len(title) + 2, ":", DARK_GREY)
    s.text(4, 1, b"-" + bytes([HLINE] * 71) + b"--" + b" -" * 3, DARK_GREY)
    for i, label in enumerate(short):
        row = 6 + i
        dots = 4 if i < 2 else 22
        field(s, row, 52, label, 56, dots, colon_col=54)
    for row, label in zip((12, 15, 18, 21), long + ["Additional Comments :"]):
        s.text(row, 1, label, GREY)
    for row, dots in ((13, 76), (16, 77), (19, 77), (22, 77), (23, 77)):
        s.text(row, 1, "[", GREY)
        s.fill(row, 2, dots, ord("."), DARK_GREY)
        s.text(row, 2 + dots, "]", GREY)
    footer(s, "page 2 of 2")
    return s



# --- pixel letters -------------------------------------------------------------------------
# A text cell holds two pixels, one over the other (the half blocks), so a letter 13 pixels
# wide and 16 high covers 13 columns and 8 rows.

STEMS = "####.....####"  # the two uprights that most big letters stand on

BIG = {
    "M": ["####.....####",
          "#####...#####",
          "######.######",
          "#############",
          "####.###.####",
          "####..#..####"] + [STEMS] * 10,
    "O": ["...#######...",
          ".###########.",
          "#####...#####"] + [STEMS] * 10 + [
          "#####...#####",
          ".###########.",
          "...#######..."],
    "R": ["##########...",
          "############."] + [STEMS] * 4 + [
          "############.",
          "##########...",
          "####...####..",
          "####....####."] + [STEMS] * 6,
    "V": [STEMS] * 9 + [
          ".####...####.",
          ".####...####.",
          "..####.####..",
          "..#########..",
          "...#######...",
          "....#####....",
          ".....###....."],
    "A": ["...#######...",
          ".###########.",
          "#####...#####"] + [STEMS] * 4 + [
          "#############",
          "#############"] + [STEMS] * 7,
}


# Smaller letters for the board's name: 10 pixels wide (I: 4), 12 high.
SMALL = {
    "K": ["####...###",
          "####..###.",
          "####.###..",
          "#######...",
          "######....",
          "#####.....",
          "######....",
          "#######...",
          "####.###..",
          "####..###.",
          "####...###",
          "####....##"],
    "E": ["##########",
          "##########",
          "####......",
          "####......",
          "########..",
          "########..",
          "####......",
          "####......",
          "####......",
          "####......",
          "##########",
          "##########"],
    "L": ["####......"] * 10 + ["##########", "##########"],
    "M": ["###....###",
          "####..####",
          "##########",
          "###.##.###",
          "###....###",
          "###....###",
          "###....###",
          "###....###",
          "###....###",
          "###....###",
          "###....###",
          "###....###"],
    "I": ["####"] * 12,
    "R": ["#########.",
          "##########",
          "####...###",
          "####...###",
          "####...###",
          "##########",
          "#########.",
          "####.###..",
          "####..###.",
          "####...###",
          "####...###",
          "####...###"],
}


def stretched(font, repeat_rows):
    """The font with some of its rows drawn twice, for taller letters."""
    return {k: [line for i, line in enumerate(rows) for _ in range(2 if i in repeat_rows else 1)]
            for k, rows in font.items()}


class Pixels:
    """Half-block pixels over the page: x 0-79, y 0-49 (row r holds y 2r-2 and 2r-1)."""

    def __init__(self):
        self.colour = {}

    def word(self, font, text, x0, y0, gap, colour_of, slant=0, lift=None):
        """Lays out letters; colour_of(x, y, info) gives each pixel's colour, where info
        has the letter's index and the pixel's place in it. slant > 0 leans the letters
        (one pixel right every `slant` rows up); lift[i] moves letter i up."""
        placed = []
        x = x0
        for index, letter in enumerate(text):
            rows = font[letter]
            h = len(rows)
            dy = -(lift[index] if lift else 0)
            for ly, line in enumerate(rows):
                shift = (h - 1 - ly) // slant if slant else 0
                for lx, bit in enumerate(line):
                    if bit == "#":
                        placed.append((x + lx + shift, y0 + ly + dy, index, lx, ly, h))
            x += len(rows[0]) + gap
        shape = {(p[0], p[1]) for p in placed}
        for px_, py_, index, lx, ly, h in placed:
            info = dict(index=index, lx=lx, ly=ly, h=h, shape=shape)
            self.colour[(px_, py_)] = colour_of(px_, py_, info)
        return shape

    def render(self, screen, rows):
        """Draws the pixels of the given text rows. A pixel is a colour, or a whole glyph
        (char, fg, bg) for a cell that both its pixels fill with the same glyph; a glyph
        pixel alone in its cell shows as a half block of its foreground."""
        def fg_of(v):
            return v[1] if isinstance(v, tuple) else v

        for row in rows:
            for col in range(1, 81):
                top = self.colour.get((col - 1, 2 * row - 2))
                bottom = self.colour.get((col - 1, 2 * row - 1))
                if top is None and bottom is None:
                    continue
                if isinstance(top, tuple) and top == bottom:
                    screen.put(row, col, *top)
                    continue
                # A glyph pixel beside a colour pixel shows as black: half a texture
                # cannot be drawn, and a solid half of it would show as a stray block.
                if isinstance(top, tuple) and not isinstance(bottom, tuple) and bottom is not None:
                    top = None
                if isinstance(bottom, tuple) and not isinstance(top, tuple) and top is not None:
                    bottom = None
                if top is not None and bottom is not None:
                    top, bottom = fg_of(top), fg_of(bottom)
                    if top == bottom:
                        screen.put(row, col, FULL, top)
                    elif bottom < 8:
                        screen.put(row, col, UPPER, top, bottom)
                    elif top < 8:
                        screen.put(row, col, LOWER, bottom, top)
                    else:
                        screen.put(row, col, UPPER, top, bottom & 7)
                elif top is not None:
                    screen.put(row, col, UPPER, fg_of(top), 0)
                else:
                    screen.put(row, col, LOWER, fg_of(bottom), 0)

    def covers(self, col, row):
        return (col - 1, 2 * row - 2) in self.colour or (col - 1, 2 * row - 1) in self.colour


def drop_shadow(screen, px, rows, glyph, fg, dx=1, dy=1):
    """Shade glyphs in the empty cells down and right of the letters."""
    for row in rows:
        for col in range(1, 81):
            if not px.covers(col, row) and px.covers(col - dx, row - dy):
                screen.put(row, col, glyph, fg)


def artist_header():
    s = Screen()
    px = Pixels()
    # Hot at the top, cooling to a dark red; the bright-to-bright steps fall between cells.
    ramp = [14, 14, 14, 14, 14, 6, 12, 12, 12, 12, 12, 4, 4, 4, 4, 4]
    shape = px.word(BIG, "MORVA", 3, 2, 2, lambda x, y, info: ramp[info["ly"]])
    # Paint running off the letters' feet.
    for x, length in ((4, 5), (6, 2), (13, 3), (23, 4), (27, 2), (34, 6), (43, 3), (45, 2),
                      (54, 5), (64, 2), (66, 4), (73, 3)):
        foot = max(y for (sx, y) in shape if sx == x)
        for k in range(1, length + 1):
            px.colour[(x, foot + k)] = 12 if k == length else 4
    drop_shadow(s, px, range(2, 13), LIGHT, 8)
    px.render(s, range(1, 15))
    # The title on a brush stroke that runs out in dry strokes at both ends.
    stroke = [(LIGHT, 4), (MEDIUM, 4), (DARK, 4), (FULL, 4)]
    for i, (g, c) in enumerate(stroke):
        s.put(12, 14 + i, g, c)
        s.put(12, 67 - i, g, c)
    s.fill(12, 18, 46, FULL, 4)
    col = s.text(12, 21, "Morva App v1.OO", 14, 4)
    col = s.text(12, col + 2, b"\xfe", 6, 4)
    s.text(12, col + 2, "artist application", 15, 4)
    s.text(13, 62, "hcn!", 8)
    return s


def coder_header():
    s = Screen()
    px = Pixels()
    # Outlined letters: a bright edge that cools from white to blue, filled with a fine
    # blue dither, over graph paper.
    edge = [15, 15, 11, 11, 11, 11, 11, 11, 3, 3, 3, 3, 9, 9, 9, 9]

    def colour(x, y, info):
        shape = info["shape"]
        inside = all((x + dx, y + dy) in shape for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        if inside:
            return (LIGHT, 1, 0)
        return edge[info["ly"]]

    px.word(BIG, "MORVA", 3, 2, 2, colour)
    for row in range(1, 11):
        for col in range(2, 80, 4):
            if not px.covers(col, row):
                s.put(row, col, 0xFA, 1)
    px.render(s, range(1, 15))
    s.text(1, 3, "4d 4f 52 56 41", 8)
    col = s.text(12, 20, "[", 9)
    col = s.text(12, col + 1, "Morva App v1.OO", 15)
    col = s.text(12, col + 1, "]", 9)
    col = s.text(12, col + 2, "coder application", 11)
    s.text(12, col, "_", 10)
    s.text(13, 20, "mov ax,13h  \u00b7 int 10h  \u00b7 rep stosd", 2)
    s.text(13, 73, "hcn!", 8)
    return s


def spectrum(px, cols, heights, bottom_y):
    """Analyser bars, one column wide, growing up from bottom_y."""
    for x, h in zip(cols, heights):
        for k in range(h):
            px.colour[(x - 1, bottom_y - k)] = 5 if k < 2 else 13 if k < 4 else 15


def musician_header():
    s = Screen()
    px = Pixels()
    # The letters bounce along a stave, in magenta cooling to blue.
    ramp = [13, 13, 13, 13, 13, 13, 5, 5, 5, 5, 9, 9, 9, 1, 1, 1]
    px.word(BIG, "MORVA", 4, 3, 2, lambda x, y, info: ramp[info["ly"]], lift=[0, 2, 1, 2, 0])
    for row in (2, 4, 6, 8, 10):
        for col in range(1, 81):
            if not any(px.covers(col + d, row) for d in (-1, 0, 1)):
                s.put(row, col, HLINE, 5)
    for col, row, fg in ((2, 5, 13), (18, 3, 15), (34, 9, 13), (49, 5, 15), (64, 7, 13), (79, 3, 5)):
        s.put(row, col, NOTES, fg)
    spectrum(px, range(2, 20, 2), [3, 5, 6, 4, 2, 5, 3, 6, 4], 25)
    spectrum(px, range(64, 81, 2), [4, 6, 3, 5, 2, 6, 4, 5, 3], 25)
    px.render(s, range(1, 15))
    col = s.text(12, 21, bytes([NOTES]), 5)
    col = s.text(12, col + 1, "Morva App v1.OO", 15)
    col = s.text(12, col + 1, bytes([NOTES]), 5)
    col = s.text(12, col + 1, "musician application", 13)
    s.text(12, col + 1, bytes([NOTES]), 5)
    s.text(14, 76, "hcn!", 8)
    return s


# The handles of the people credited on the screens.
CODE_BY, ANSI_BY, VGA_BY = "Tessaro", "Halcyne", "Pellam"


def credits():
    s = Screen()
    px = Pixels()
    tall = stretched(BIG, {4, 9, 11, 13})  # 20 pixels high
    # Chrome: white sky over a dark horizon, cyan ground below it.
    ramp = [15, 15, 15, 15, 15, 7, 7, 7, 7, 7, 8, 1, 3, 3, 3, 11, 11, 11, 11, 11]
    px.word(tall, "MORVA", 3, 2, 2, lambda x, y, info: ramp[info["ly"]])
    px.render(s, range(2, 12))
    # The reflection in water: every other row of the letters, mirrored, fading with depth
    # and rippled by a column on alternate rows.
    water = [(MEDIUM, 9, 1), (LIGHT, 9, 1), (MEDIUM, 1, 0), (LIGHT, 1, 0), (LIGHT, 1, 0)]
    for k, glyph in enumerate(water):
        ripple = k % 2
        for col in range(1, 81):
            if px.covers(col - ripple, 11 - 2 * k) and (k < 4 or col % 2):
                s.put(12 + k, col, *glyph)
    title = "\u03c6 Morva App v1.OO \u03c6"
    col = (80 - len(title)) // 2 + 1
    s.text(18, col, title[0], 11)
    s.text(18, col + 2, title[2:-2], 15)
    s.text(18, col + len(title) - 1, title[-1], 11)
    for row, label, names in ((20, "Code, Design :", CODE_BY), (21, "Ansi Artwork :", ANSI_BY),
                              (22, "VGA Artwork  :", VGA_BY)):
        s.text(row, 26, label[:-1], 7)
        s.text(row, 39, ":", 8)
        s.text(row, 41, names, 15)
        s.text(row, 42 + len(names), "of Morva", 8)
    return s


# The lines boardad shows under its rotating background, and that its end screen repeats.
AD_PHONE = "+292-555-0142"  # 292 is a spare country code: no real subscriber has it
AD_SYSOP = "SYSOP QUELLWYN OF MORVA"
AD_HQ = "MORVA WHQ, SELKIE USHQ, ANVYL EHQ"
AD_MORE = "OXBOW MHQ, TARN DIST, GLOAM HQ"
AD_NETS = "MORVANET, LOOMNET, CINDERNET"
AD_LINES = [(AD_PHONE, 13), (AD_SYSOP, 23), (AD_HQ, 33), (AD_MORE, 30), (AD_NETS, 28)]


def ad_end():
    s = Screen()
    px = Pixels()
    ramp = [15, 15, 12, 12, 12, 12, 12, 4, 4, 4, 4, 8]
    px.word(SMALL, "KELMIRR", 5, 2, 1, lambda x, y, info: ramp[info["ly"]])
    drop_shadow(s, px, range(2, 10), LIGHT, 8)
    px.render(s, range(2, 9))
    s.text(9, 46, "the wires of the morva group", 8)

    def info(row, label, value, fg=15):
        s.text(row, 4, label, 7)
        s.text(row, 16, b"\xfa", 4)
        return s.text(row, 18, value, fg)

    s.fill(10, 3, 76, HLINE, 4)
    col = info(11, "node", AD_PHONE, 12)
    s.text(11, col + 3, "28.8k v.34 / 14.4k v.32bis, 24 hours", 7)
    info(12, "sysop", AD_SYSOP.split(" ", 1)[1].title().replace(" Of ", " of "))
    info(13, "co-sysops", "Brannoch, Halcyne, Pellam")
    info(14, "software", "Hexloom BBS v2.14")
    info(15, "offering", "fast art/demos/music, group releases, ansi & vga packs", 7)
    info(16, "affiliated", AD_HQ, 12)
    s.text(17, 18, AD_MORE, 12)
    info(18, "networks", AD_NETS, 12)
    s.fill(19, 3, 76, HLINE, 4)
    s.text(20, 34, "- call now! -", 15)
    for row, what, who in ((22, "code", CODE_BY), (23, "ansi", ANSI_BY)):
        s.text(row, 30, what, 8)
        s.text(row, 35, b"\xfa", 4)
        col = s.text(row, 37, who, 7)
        s.text(row, col + 1, "of Morva", 8)
    return s


def write_ad_lines():
    for text, length in AD_LINES:
        assert len(text) == length and text == text.upper(), text
    with open(os.path.join(ART_DIR, "ad_lines.txt"), "w") as f:
        f.write("".join(text + "\n" for text, _ in AD_LINES))


def main():
    os.makedirs(ART_DIR, exist_ok=True)
    save(common_form(), "common_form.ans", "infoform page 1")
    for kind in ("artist", "coder", "musician"):
        save(kind_form(kind), kind + "_form.ans", kind + " infoform page 2")
    save(artist_header(), "artist_header.ans", "artist application header")
    save(coder_header(), "coder_header.ans", "coder application header")
    save(musician_header(), "musician_header.ans", "musician application header")
    save(credits(), "credits.ans", "applicant credits")
    save(ad_end(), "ad_end.ans", "kelmirr end screen")
    write_ad_lines()


if __name__ == "__main__":
    main()
