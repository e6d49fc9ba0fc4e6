/*
 * Helpers for the door end-to-end tests. They write the drop files a door is started with, each
 * line ended by CR LF, and build the artist form's answers along with the keys or script lines
 * that type them and the 2000-byte record they should produce. Others read back what a run leaves
 * behind: the tab-separated applications log, a recursive snapshot of a directory, a terminal's
 * last non-blank line, how the program treats byte 127, and a process's state letter.
 */
#include "door_e2e.h"

#include "telnet_peer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Eleven fixed lines. The handle, the caller's names, the minutes left and the node go into their
// slots; the other lines are constants.
std::string WriteDoor32Sys(const std::string& dir, int handle, const Caller& who, int minutesLeft,
                           const std::string& name) {
  const std::string lines[] = {"2",          std::to_string(handle), "115200", "Test BBS 1.0",
                               "7",          who.realName,           who.alias, "100",
                               std::to_string(minutesLeft), "1",     std::to_string(who.node)};
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  std::string path = dir + "/" + name;
  WriteFile(path, text);
  return path;
}

// All 52 lines start as "0". The time left is written in seconds and again in whole minutes, so
// 3599 seconds gives 59.
std::string WriteDoorSys(const std::string& dir, const Caller& who, int secondsLeft) {
  std::vector<std::string> lines(52, "0");
  lines[0] = "COM0:";
  lines[1] = "115200";
  lines[3] = std::to_string(who.node);
  lines[9] = who.realName;
  lines[10] = "Testville, ZZ";
  lines[17] = std::to_string(secondsLeft);
  lines[18] = std::to_string(secondsLeft / 60);
  lines[19] = "GR";
  lines[20] = "25";
  lines[35] = who.alias;
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  std::string path = dir + "/DOOR.SYS";
  WriteFile(path, text);
  return path;
}

// All 23 lines start as "0". The alias comes before the real name, and the time left is given in
// seconds.
std::string WriteChainTxt(const std::string& dir, const Caller& who, int secondsLeft) {
  std::vector<std::string> lines(23, "0");
  lines[0] = "7";
  lines[1] = who.alias;
  lines[2] = who.realName;
  lines[8] = "80";
  lines[9] = "25";
  lines[13] = "1";
  lines[15] = std::to_string(secondsLeft);
  lines[21] = "Test BBS";
  lines[22] = "Sysop";
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  std::string path = dir + "/CHAIN.TXT";
  WriteFile(path, text);
  return path;
}

// Width of each of the 24 answers, in order; ArtistAnswers cuts every answer to its entry here.
const int kFieldWidths[24] = {26, 2, 26, 20, 20, 26, 26, 61, 3, 3, 1, 17, 17, 32, 4, 4, 22, 22, 22, 76, 76, 76, 76, 76};

// Each answer is the tag, the field number and a space, padded with letters picked by the current
// length and then cut to the field width. For example, tag "t" in field 9 (width 3) gives "t 9 ",
// which is cut to "t 9". Field 2 then gets the abbreviation and field 11 gets "Y".
std::vector<std::string> ArtistAnswers(const std::string& tag, const std::string& abbreviation) {
  std::vector<std::string> a;
  for (int i = 1; i <= 24; ++i) {
    std::string s = tag + " " + std::to_string(i) + " ";
    while (s.size() < static_cast<size_t>(kFieldWidths[i - 1])) s += static_cast<char>('a' + s.size() % 26);
    a.push_back(s.substr(0, static_cast<size_t>(kFieldWidths[i - 1])));
  }
  a[1] = abbreviation;
  a[10] = "Y";
  return a;
}

// The leading CR opens the form, and each answer is confirmed by a CR. With last false, the final
// answer is typed but left unconfirmed.
std::string ArtistFormKeys(const std::vector<std::string>& answers, bool last) {
  std::string keys = "\r";
  for (size_t i = 0; i < answers.size(); ++i) {
    keys += answers[i];
    if (last || i + 1 < answers.size()) keys += "\r";
  }
  return keys;
}

// Answers sit at 80-byte strides and the kind at field 25 (offset 1920); every other byte stays
// NUL.
std::string ArtistRecord(const std::vector<std::string>& answers) {
  std::string record(2000, '\0');
  for (size_t i = 0; i < answers.size(); ++i) record.replace(i * 80, answers[i].size(), answers[i]);
  record.replace(24 * 80, 6, "artist");
  return record;
}

// Only reached with equal sizes and differing content, so the scan below stops inside both
// strings. Fields are counted from 1 in 80-byte steps.
std::string FirstDifference(const std::string& got, const std::string& want) {
  if (got == want) return "";
  if (got.size() != want.size()) return std::to_string(got.size()) + " bytes, not " + std::to_string(want.size());
  size_t i = 0;
  while (got[i] == want[i]) ++i;
  return "byte " + std::to_string(i) + " (field " + std::to_string(i / 80 + 1) + ") is " +
         std::to_string(static_cast<uint8_t>(got[i])) + ", not " + std::to_string(static_cast<uint8_t>(want[i]));
}

// Every character is sent as its numeric key code, so bytes outside plain letters reach the
// program unchanged.
std::string ArtistFormScript(const std::vector<std::string>& answers) {
  std::string script = "key Enter\n";
  for (const std::string& a : answers) {
    for (char c : a) script += "key " + std::to_string(static_cast<uint8_t>(c)) + "\n";
    script += "key Enter\n";
  }
  return script;
}

// Each newline-ended line is split on tabs. Trailing text with no newline becomes a single entry
// marked "(no line end)" and stops the scan.
std::vector<std::vector<std::string>> LogEntries(const std::string& inbox) {
  std::vector<std::vector<std::string>> entries;
  std::string text = ReadText(inbox + "/applications.log");
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      entries.push_back({"(no line end) " + text.substr(at)});
      break;
    }
    std::vector<std::string> fields;
    std::string line = text.substr(at, end - at), field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    entries.push_back(fields);
    at = end + 1;
  }
  return entries;
}

// Shape positions marked 'd' must hold digits; every other position must match the shape
// literally.
bool IsLogTime(const std::string& s) {
  const std::string shape = "dddd-dd-ddTdd:dd:ddZ";
  if (s.size() != shape.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(s[i])) : s[i] != shape[i]) return false;
  return true;
}

// lstat is used so links are not followed. A directory shows up as "name/" with empty content,
// followed by its entries under that prefix. A link shows as "name ->" with its target, which is
// empty if readlink fails.
Snapshot TakeSnapshot(const std::string& dir) {
  Snapshot s;
  for (const std::string& name : Entries(dir)) {
    std::string path = dir + "/" + name;
    struct stat st{};
    lstat(path.c_str(), &st);
    if (S_ISDIR(st.st_mode)) {
      s.files.emplace_back(name + "/", "");
      for (const auto& [inner, content] : TakeSnapshot(path).files) s.files.emplace_back(name + "/" + inner, content);
    } else if (S_ISLNK(st.st_mode)) {
      char target[4096];
      ssize_t n = readlink(path.c_str(), target, sizeof target);
      s.files.emplace_back(name + " ->", std::string(target, n > 0 ? static_cast<size_t>(n) : 0));
    } else {
      s.files.emplace_back(name, ReadText(path));
    }
  }
  return s;
}

std::string Describe(const Snapshot& s) {
  std::string out;
  for (const auto& [name, content] : s.files) out += name + " (" + std::to_string(content.size()) + " bytes); ";
  return out.empty() ? "(empty)" : out;
}

// Rows are scanned from the bottom up; the first row holding a non-space is returned with its
// trailing spaces trimmed.
std::string LastLine(const TerminalScreen& t) {
  for (int row = t.rows(); row >= 1; --row) {
    std::string text = t.RowText(row);
    size_t end = text.find_last_not_of(' ');
    if (end != std::string::npos) return text.substr(0, end + 1);
  }
  return "";
}


bool AtTheTitleMenu(TerminalScreen& t) { return t.WaitForText(24, "A R T I S T"); }

// The prompt receives "abc", then byte 127, then "x". Row 5 reading "abcx" means 127 erased
// nothing (Delete); "abx" means it erased the c (Backspace). Either way Ctrl+C ends the program,
// and the result is empty if neither row appeared.
std::string What127Is(TelnetPeer& peer) {
  std::string is;
  if (peer.WaitForTextAnywhere("TO VIEW :")) {
    peer.Send("abc\x7fx");
    peer.WaitFor([&] {
      const std::string row = peer.RowText(5);
      if (row.find("VIEW : abcx ") != std::string::npos) is = "Delete";
      else if (row.find("VIEW : abx ") != std::string::npos) is = "Backspace";
      return !is.empty();
    });
  }
  peer.Send("\x03");
  peer.WaitExit();
  return is;
}

// The state letter sits two characters after the last ')', because the command name in parentheses
// may itself contain ')'. The function returns 0 when that position does not exist.
char ProcessState(pid_t pid) {
  std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : 0;
}
