#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets from the project's own screens and files.

Usage: fuzz/seed_corpora.py BUILD_DIR   (a configured and built build directory; the
run-length screens are read from its generated sources). Run it again only when the art
changes; the corpora are kept in the repository as it leaves them.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent
build = pathlib.Path(sys.argv[1])
corpus = root / "corpus"


def write(target, name, data):
    d = corpus / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(bytes(data))


def screen_bytes(name):
    text = (build / "generated" / f"{name}.cpp").read_text()
    body = text[text.index("{") + 1:text.index("};")]
    return [int(x, 16) for x in re.findall(r"0x([0-9a-f]{2})", body)]


# Decoder: first byte 0 draws at offset 0, 1 at offset 160.
for name, dest in [("CreditsScreen", 0), ("CommonFormScreen", 1), ("ArtistHeaderScreen", 0),
                   ("MusicianFormScreen", 1), ("AdEndScreen", 1)]:
    write("crunched_decoder", name, [dest] + screen_bytes(name))
# Runs cut off at the end, every code once, and a run that leaves the page.
write("crunched_decoder", "cut_runs", [1, 14, ord("A"), 24, 26, 3])
write("crunched_decoder", "all_codes", [0] + list(range(256)))
write("crunched_decoder", "off_the_page", [1, 7] + [25, 255] * 40 + [24] * 30 + [ord("x")])

# Converter: first byte picks the rows (0 header, 1 common form, 2 second page, 3 credits,
# 4 end screen, 5 the whole page).
art = root.parent / "assets" / "art"
for file, rows in [("artist_header.ans", 0), ("common_form.ans", 1), ("coder_form.ans", 2),
                   ("credits.ans", 3), ("ad_end.ans", 4)]:
    write("ansi_convert", file, [rows] + list((art / file).read_bytes()))
sauce = b"\x1b[1;33;44mHi\x1b[0m\r\n" + b"\x1a" + b"SAUCE00" + b"Title".ljust(35) + b"Me".ljust(20) + \
    b"Morva".ljust(20) + b"19970101" + bytes(4) + bytes([1, 1]) + (100).to_bytes(2, "little") + \
    (30).to_bytes(2, "little") + bytes(4) + bytes([0, 1]) + bytes(22)
write("ansi_convert", "sauce_ice", [5] + list(sauce))

# Viewer: whole .APP records and a short and a long file.
def record(fields):
    r = bytearray(2000)
    for n, text in fields.items():
        r[(n - 1) * 80:(n - 1) * 80 + len(text)] = text
    return r

answers = {n: f"answer {n}".encode() for n in range(1, 25)}
answers[2] = b"KR"
write("viewer", "KR-mus.APP", record({**answers, 25: b"muso"}))
write("viewer", "KR-art.APP", record({**answers, 3: b"Li\0th", 25: b"artist"}))
write("viewer", "KR-cod.APP", record({**answers, 25: b"codert"}))
controls = {n: bytes(range(1, 81)) for n in range(1, 25)}
write("viewer", "controls.APP", record({**controls, 25: b"Artist"}))
write("viewer", "full_fields.APP", bytes([0xDB]) * 2000)
write("viewer", "short.APP", record(answers)[:1999])
write("viewer", "long.APP", record({**answers, 25: b"muso"}) + b"tail")

# Console: operation programs (see console_fuzzer.cpp for how the bytes are read).
write("console", "writes", bytes([1, 65, 1, 7, 1, 10, 1, 13, 1, 8, 0, 80, 25, 1, 66, 2, 5]) + b"hello")
write("console", "line", bytes([6, 130]) + bytes(range(0, 256)) + bytes([6, 3, 0, 27, 1]))
write("console", "edit", bytes([7]) + b"Smith".ljust(80, b"\0") + bytes([26, 40, 0, 0x49, 1, 65, 2, 0x51]))
write("console", "break", bytes([8, 65, 5, 3, 14, 4, 1]))

# Scripts: the commands of the headless frontend.
write("key_script", "typical", b"# a form\nkey Enter\ntext KR-mus.APP\nkey Enter\nwait 250\nkey PgDn\n"
      b"key Alt+Z\nkey 44\nkey F10\nkey Ctrl+Break\n")
write("key_script", "keys", b"\n".join(b"key " + k for k in [b"Esc", b"Backspace", b"Tab", b"Space", b"Left",
      b"Right", b"Up", b"Down", b"PgUp", b"Home", b"End", b"Ins", b"Del", b"F1", b"255", b"1"]) + b"\n")
write("key_script", "text", "text Caf\u00e9 \u2591\u2592\u2593 \u00a3\r\nwait 0  # none\n".encode())
write("key_script", "writes", b"shot a.png\ndump b\nat-exit dump c\nat-exit shot d.png\n")
write("key_script", "captures", b"record a.gif 2x\nans b.ans\nrecord stop\nat-exit ans c.ans\nrecord d e 3x\n")
write("key_script", "bad", b"key Enter\nkey Nope\n")
write("key_script", "burst", b"text ab\nburst abcdefghijklmnopqrstuvwxyz\nburst xyz\nkey Enter\nwait 10\n"
      b"burst 0123456789\nkey Ctrl+Break\nburst after\n")

# Telnet decoder: the first byte cuts the reads (n % 8 + 1 bytes each); a client's
# answers to the opening, a window size, a terminal type, typing with Enter both ways.
IAC, SB, SE, WILL, WONT, DO, DONT = 255, 250, 240, 251, 252, 253, 254
write("telnet_decoder", "client_opening", [2, IAC, DO, 1, IAC, DO, 3, IAC, WILL, 31, IAC, WILL, 24,
                                           IAC, SB, 31, 0, 80, 0, 25, IAC, SE,
                                           IAC, SB, 24, 0] + list(b"ANSI") + [IAC, SE])
write("telnet_decoder", "typing", [0] + list(b"Kermit\r\0KR\r\n") + [0x82, IAC, IAC, 13, 10, 10, 13, 0])
write("telnet_decoder", "commands", [5, IAC, 241, IAC, 249, IAC, 246, IAC, 244, IAC, DO, 0, IAC, WILL, 34,
                                     IAC, DONT, 1, IAC, WONT, 31] + list(b"x"))
write("telnet_decoder", "subnegotiations", [7, IAC, SB, 31, 0, IAC, IAC, 0, 50, IAC, SE, IAC, SB, 39, 0, 0]
      + list(b"USER") + [1] + list(b"root") + [IAC, SE, IAC, SB, 31, 1, IAC, 9, IAC, SE])

# Drop files: the first byte picks the name (see drop_file_fuzzer.cpp): 0 DOOR32.SYS,
# 2 DOOR.SYS, 4 DORINFO1.DEF, 6 CHAIN.TXT.
# The whole connection's input: first byte 0 (code page 437, reads of 1024 bytes) or 4
# (reads of a few bytes), then what a caller sends. The floods a hostile caller sends:
# a window of 40000 x 40000, an escape sequence that never ends, requests without end
# (past the cap of waiting answers), a version number past any integer, a graphics
# reply that never ends; and a caller who opens the artist form and types.
def naws(columns, rows):
    payload = []
    for b in [columns >> 8, columns & 0xFF, rows >> 8, rows & 0xFF]:
        payload += [b, b] if b == IAC else [b]
    return [IAC, SB, 31] + payload + [IAC, SE]


write("door_input", "huge_window", [0] + naws(40000, 40000) + naws(65535, 65535) + list(b"\r"))
write("door_input", "endless_csi", [0] + list(b"\x1b[") + list(b"1234567890;" * 6000))
write("door_input", "do_flood", [0] + [IAC, DO, 0x63] * 30000)
write("door_input", "cterm_overflow", [4] + list(b"\x1b[=67;84;101;114;109;9223372036854775807;5c\r"))
write("door_input", "endless_apc", [0] + list(b"\x1b_Gi=31;") + list(b"A" * 60000))
write("door_input", "artist_form", [0] + [IAC, WILL, 31] + naws(80, 25) + list(b"\r\0Kermit\r\0KR\r\n\x1b[A\x1b[B"))


def lines(*values, end=b"\r\n"):
    return b"".join(v.encode("latin-1") + end for v in values)

write("drop_file", "door32", [0] + list(lines("2", "7", "38400", "BBS 1.0", "42", "Karl R\x82e", "Kermit", "20",
                                              "3600", "1", "3")))
door_sys = ["x"] * 52
door_sys[0], door_sys[3], door_sys[9], door_sys[17], door_sys[19], door_sys[20], door_sys[35] = \
    "COM0:", "2", "Karl Ree", "1800", "GR", "25", "Kermit"
write("drop_file", "door_sys", [2] + list(lines(*door_sys, end=b"\n")))
write("drop_file", "dorinfo", [4] + list(lines("KELMIRR", "SYS", "OP", "COM1:", "38400 BAUD,N,8,1", "0", "KARL",
                                               "REE", "Oslo", "1", "20", "30", "-1")))
write("drop_file", "chain", [6] + list(lines("7", "Kermit", "Karl Ree", "", "33", "M", "0", "01/01/99", "80", "25",
                                             "20", "0", "0", "1", "1", "3245.000", "g", "d", "l", "0", "1",
                                             "KELMIRR", "The Sysop")))
write("drop_file", "door32_traps", [1] + list(lines("2", "-1", "38400", "x", "1", "\x1b[2J\t", "\x00\xff", "1",
                                                    "999999", "4", "65535")))

# rlogin openings: a Unix client's, a door network's in both orders, and a caller's typing after one.
write("rlogin_handshake", "unix", b"\0karl\0kermit\0xterm/38400\0")
write("rlogin_handshake", "door_network", b"\0secret\0[KEL]Kermit\0ansi-bbs/115200\0")
write("rlogin_handshake", "door_network_swapped", b"\0[KEL]Kermit\0secret\0ansi-bbs/115200\0KR\r")
