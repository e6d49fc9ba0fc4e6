/*
 * Builds the help text a program prints for --help: its own lines, then one constant block shared
 * by every program run through the runner. The block names the two host options, the MORVA_
 * environment variables of the video, sound and terminal frontends, the window's keys and the exit
 * statuses, and it ends with a newline. The text is only returned here, so the caller decides
 * where it is written.
 */
#include "program_help.h"

namespace {

// help2man makes the man pages from this text: "Name:" lines start sections, and an
// indented "--option  text" or "NAME  text" line is an entry of one.
constexpr const char kSharedHelp[] =
    "\n"
    "Options:\n"
    "  --help     show this help and end\n"
    "  --version  show the version and end\n"
    "Taken only as the first argument; every other argument is the program's own DOS\n"
    "command line, given to it as it is.\n"
    "\n"
    "Environment:\n"
    "  MORVA_VIDEO          sdl (a window; the default when a display is there), terminal\n"
    "                       (the default without a display when standard input and output\n"
    "                       are a terminal) or headless\n"
    "  MORVA_SCRIPT         the headless run's input script: a file, or - for standard\n"
    "                       input (read a line at a time as the program asks for keys)\n"
    "  MORVA_FRAME_RATE     frames a second for programs that poll the keyboard once a\n"
    "                       frame (default 35; 0: as fast as the host can)\n"
    "  MORVA_WINDOW_STATS   1: the window prints its frame figures at the end\n"
    "  MORVA_SOUND          0: the window stays silent\n"
    "  MORVA_TERM_CHARSET   utf8 or cp437: the terminal's characters (default: the locale's)\n"
    "  MORVA_TERM_COLOR     24bit or 16: the terminal's colours\n"
    "  MORVA_TERM_GRAPHICS  sixel, kitty, blocks or blocks16: how the terminal shows the\n"
    "                       256-colour screen (default: what the terminal answers)\n"
    "  MORVA_TERM_QUERY_MS  how long the terminal's answers are waited for (default 200)\n"
    "  MORVA_TERM_STATS     1: the terminal prints its frame and byte figures at the end\n"
    "\n"
    "Keys:\n"
    "  Alt+Enter            (window) full screen on and off\n"
    "  PrintScreen          (window) the screen as PROGRAM-0001.png in the current folder\n"
    "  Shift+PrintScreen    (window) the text page as PROGRAM-0001.ans\n"
    "  F12                  (window) starts and ends a GIF recording, PROGRAM-0001.gif\n"
    "  Ctrl+Pause, Ctrl+C   Ctrl+Break (Ctrl+C in the terminal)\n"
    "\n"
    "Exit status:\n"
    "  0    the program ended by itself\n"
    "  1    the frontend could not start (no display, a bad MORVA_ setting, a headless\n"
    "       script that cannot be read: no regular file, over 1 MiB, a bad line)\n"
    "  N    a runtime error N of the program (2-5 a file's name or access, 100 a short\n"
    "       file), reported as \"Runtime error N at PLACE.\" on standard error\n"
    "  97   headless: the script was used up while the program waited for a key\n"
    "  98   headless: a capture the script asked for could not be written, or a line\n"
    "       of a script on standard input was bad or over 64 KiB\n"
    "  129  terminal: the terminal was lost (end of input, a hang-up)\n"
    "  128+N  ended by signal N\n"
    "  255  Ctrl+Break, or the window was closed\n";

}  // namespace

// ownLines must be a NUL-terminated string; it is copied and the shared block is appended as it
// stands. The block opens with a newline, so own lines that end in one are followed by a blank
// line before "Options:". Own lines without a final newline would put "Options:" directly on the
// next line, with no gap.
std::string ProgramHelp(const char* ownLines) { return std::string(ownLines) + kSharedHelp; }
