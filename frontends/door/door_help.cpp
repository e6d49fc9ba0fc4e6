/*
 * Builds the launcher's help text: a fixed block of usage, options and environment, followed by an
 * exit status section generated from door_status.h's table. Each status sits in a left column
 * padded to a fixed indent, and its meaning is word-wrapped greedily into lines of at most 90
 * columns, with every continuation line indented to the same column.
 */
#include "door_help.h"

#include "door_status.h"

namespace {

// The text ends with an empty line so the generated exit status section comes after a gap.
const char kHelpText[] =
    "Usage: morvadoor [--inbox DIR] [--charset cp437|utf8] [--idle MINUTES] [--graphics TIER]\n"
    "                 [--saves-per-address N] [--max-applications N] [--min-free-mb N]\n"
    "                 DROPFILE PROGRAM [ARGS...]\n"
    "   or: morvadoor --caller stdio|telnet|rlogin [--nodes N] [--per-address N]\n"
    "                 [--minutes MINUTES] [--inbox DIR] [--charset ...] [--idle ...]\n"
    "                 [--graphics ...] [--saves-per-address ...] [--max-applications ...]\n"
    "                 [--min-free-mb ...] PROGRAM [ARGS...]\n"
    "Runs applicant or boardad (PROGRAM, in any case) as a door of BBS software, for the caller\n"
    "named by the node's drop file (DOOR32.SYS, DOOR.SYS, DORINFO1-9.DEF or CHAIN.TXT): on the\n"
    "telnet socket DOOR32.SYS names, else on standard input and output. ARGS are the program's\n"
    "own command line (applicant /VIEW: the viewer). Standard error is for the BBS's log.\n"
    "With --caller there is no BBS: the caller is on standard input and output as sshd's\n"
    "ForceCommand, inetd or systemd's Accept=yes hand them over, on the lowest free node of\n"
    "the inbox's .nodes folder; the caller's address goes into applications.log.\n"
    "\n"
    "Options:\n"
    "  --inbox DIR          where applications are saved and read (default: the current\n"
    "                       folder); no save replaces another, each adds a line to\n"
    "                       applications.log there\n"
    "  --charset CHARSET    cp437 or utf8: the caller's characters, and the drop file's\n"
    "                       (default cp437; with --caller stdio, the caller's terminal\n"
    "                       decides: cp437 when it answers as a BBS terminal program\n"
    "                       (CTerm), else utf8)\n"
    "  --idle MINUTES       end after this long without a key (default 5; 0: never;\n"
    "                       fractions allowed; at most 1440)\n"
    "  --graphics TIER      sixel, kitty, blocks, blocks16 or text: how the 256-colour\n"
    "                       screens are shown (default: text below 19,200 bit/s by the\n"
    "                       drop file's rate, else by what the caller's terminal answers)\n"
    "  --caller KIND        no drop file: stdio (a terminal; SSH_CONNECTION or SSH_CLIENT\n"
    "                       give the address), telnet (a socket) or rlogin (a socket; the\n"
    "                       caller named by the rlogin opening)\n"
    "  --nodes N            with --caller: callers at once (default 32, at most 9999)\n"
    "  --per-address N      with --caller: callers at once from one address (default 4;\n"
    "                       0: no limit)\n"
    "  --minutes MINUTES    with --caller: the time a session may take (default 60;\n"
    "                       0: no limit)\n"
    "Caps on what strangers can put in the inbox (0 turns one off); a save past one is\n"
    "not made, the program reports it as a failed save, the caller gets one line why, and\n"
    "applications.log a line with a seventh field naming the option (from one address,\n"
    "the first refusal by each cap each day):\n"
    "  --saves-per-address N\n"
    "                       saves a day (UTC) from one caller's address, where the door\n"
    "                       knows it (--caller; an IPv6 address counts by its /64;\n"
    "                       default 5)\n"
    "  --max-applications N applications the inbox holds (default 1000)\n"
    "  --min-free-mb N      megabytes that must stay free on the inbox's file system\n"
    "                       (default 64)\n"
    "  --help               show this help and end\n"
    "  --version            show the version and end\n"
    "Options come before DROPFILE (also as --name=value); -- ends them.\n"
    "\n"
    "Environment:\n"
    "  TERM                 the terminal the keys are read by, when the caller's client does\n"
    "                       not name its own over telnet (default xterm)\n"
    "  MORVA_TERM_CHARSET, MORVA_TERM_COLOR, MORVA_TERM_GRAPHICS, MORVA_TERM_QUERY_MS,\n"
    "  COLORTERM, LC_ALL, LC_CTYPE, LANG\n"
    "                       the terminal frontend's settings (--charset and --graphics win;\n"
    "                       the characters are the door's: only MORVA_TERM_CHARSET counts,\n"
    "                       and only with --caller stdio without --charset)\n"
    "  MORVA_TERM_STATS=1   frame figures on standard error at the end\n"
    "  SSH_CONNECTION, SSH_CLIENT\n"
    "                       with --caller stdio: the caller's address, set by sshd\n"
    "\n";

}  // namespace

std::string DoorHelp() {
  std::string h = kHelpText;
  h += "Exit status:\n";
  // Each meaning in lines of at most 90 columns, beside its status.
  constexpr size_t kIndent = 19, kWidth = 90;
  for (int i = 0; i < kDoorStatusCount; ++i) {
    // Two spaces, then the status label, which the resize below pads to the meaning's column.
    std::string line = "  " + std::string(kDoorStatuses[i].status);
    line.resize(kIndent, ' ');
    // A copy as std::string, so find and substr can split it into words.
    const std::string meaning = kDoorStatuses[i].meaning;
    size_t at = 0;
    while (at < meaning.size()) {
      // Words end at single spaces; the last word has no space after it and ends at the string's
      // end.
      size_t end = meaning.find(' ', at);
      if (end == std::string::npos) end = meaning.size();
      const std::string word = meaning.substr(at, end - at);
      // A word wraps only when the line already holds one, so a word too long for the 71 columns
      // after the indent stays on a line of its own rather than looping. Example: a line at 85
      // columns and a 6-letter word give 85 + 1 + 6 = 92, past 90, so the line is written and the
      // word starts a new one at column 19.
      if (line.size() > kIndent && line.size() + 1 + word.size() > kWidth) {
        h += line + "\n";
        line.assign(kIndent, ' ');
      }
      // The space goes in only between words, so each line's first word starts exactly at column
      // 19.
      if (line.size() > kIndent) line += ' ';
      line += word;
      // Skips the space; after the last word at is one past the end, which ends the loop.
      at = end + 1;
    }
    // Writes the last, partly filled line; a status with an empty meaning still gets its label
    // line.
    h += line + "\n";
  }
  return h;
}
