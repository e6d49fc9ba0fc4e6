// What the door's end-to-end tests share: drop files as BBS software writes them, the
// keys of a whole artist application and the record they must give, the inbox's log.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program_runner.h"
#include "terminal_screen.h"

const std::string kDoor = MORVADOOR_BINARY;
const std::string kApplicant = APPLICANT_BINARY;
const std::string kBoardAd = BOARDAD_BINARY;

// The door's own exit statuses (sysexits numbers, which no program status uses).
constexpr int kUsageStatus = 64, kDropFileStatus = 65, kInboxStatus = 73, kLinkLostStatus = 74, kIdleStatus = 75,
              kTimeUpStatus = 76;

struct Caller {
  std::string alias = "Zephyr";
  std::string realName = "Jo Tester";
  int node = 1;
};

// A DOOR32.SYS (CR LF lines) in `dir`: comm type 2 (telnet) on `handle`; returns its path.
std::string WriteDoor32Sys(const std::string& dir, int handle, const Caller& who, int minutesLeft = 60,
                           const std::string& name = "DOOR32.SYS");
// A DOOR.SYS of 52 lines for a local caller with `secondsLeft` on line 18.
std::string WriteDoorSys(const std::string& dir, const Caller& who, int secondsLeft);
// A CHAIN.TXT with `secondsLeft` on line 16.
std::string WriteChainTxt(const std::string& dir, const Caller& who, int secondsLeft);
void WriteFile(const std::string& path, const std::string& bytes);

// Widths of the artist form's fields 1-24 in the order they are typed.
extern const int kFieldWidths[24];
// 24 answers, each as long as its field allows, marked with `tag` so two callers' records
// tell apart; field 2 is the abbreviation `abbreviation`, field 11 "Y".
std::vector<std::string> ArtistAnswers(const std::string& tag, const std::string& abbreviation = "KR");
// From the title menu: Enter opens the artist form, then each answer and Enter. Without
// `last`, the 24th answer is typed but its Enter is not: the form waits to save.
std::string ArtistFormKeys(const std::vector<std::string>& answers, bool last = true);
// The record those answers give in a fresh run: each answer in its 80 bytes, zeros after
// it, "artist" in field 25.
std::string ArtistRecord(const std::vector<std::string>& answers);
// Where two records first differ (the byte and its field), or "" when they are the same.
std::string FirstDifference(const std::string& got, const std::string& want);
// The same keys as a headless script (each byte a "key N", Enter "key Enter").
std::string ArtistFormScript(const std::vector<std::string>& answers);

// The inbox's log, one entry per line split at its tabs (time, node, alias, real name,
// file).
std::vector<std::vector<std::string>> LogEntries(const std::string& inbox);
// Whether `s` is an ISO 8601 UTC time as the log writes it (2025-06-01T12:00:00Z).
bool IsLogTime(const std::string& s);

// A directory's files with their contents, to tell that nothing was created or changed.
struct Snapshot {
  std::vector<std::pair<std::string, std::string>> files;
  bool operator==(const Snapshot& o) const { return files == o.files; }
};
Snapshot TakeSnapshot(const std::string& dir);
std::string Describe(const Snapshot& s);

// Waits until the title menu is up: the terminal's questions are answered and the
// program reads keys.
bool AtTheTitleMenu(TerminalScreen& t);

class TelnetPeer;
// What the caller's 127 is to the door, found at the viewer's prompt (`applicant /view`):
// "abc", 127 and "x" typed there show "abcx" when it is Delete (at the end of the line it
// deletes nothing), "abx" when it is Backspace. "" when the row shows neither. Ends the
// door with Ctrl+C.
std::string What127Is(TelnetPeer& peer);

// The last row of the screen that is not blank, without its trailing blanks: where the
// door's goodbye stands when it ends a session.
std::string LastLine(const TerminalScreen& t);
// What the door says when the time left is used up.
const std::string kTimeUpGoodbye = "Time is up. Goodbye.";

// The state letter of a process (R, S, T when stopped, ...), from /proc; 0 if unknown.
char ProcessState(pid_t pid);
