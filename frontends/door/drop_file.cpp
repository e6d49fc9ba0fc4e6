/*
 * Reads a BBS drop file and fills a DropFile from it, choosing the layout by the file's base name
 * alone. ReadDropFile opens only regular files and reads at most one byte past the size limit.
 * ParseDropFile then splits the bytes into Lines and hands them to the parser for that layout.
 * Each parser checks every field it needs through Lines, whose checks write the "NAME:LINE: what"
 * error, before it copies anything into the DropFile. out is set only when parsing succeeds, and
 * IdentityFromDropFile later cuts the names to what the inbox's identity holds.
 */
#include "drop_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "dos_names.h"

namespace {

// Only space and tab count as blanks; a CR inside a line is kept as text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A value as it may go into a message: printable ASCII kept, other bytes as \xNN, cut
// after 32 bytes. The file's bytes never reach a terminal or log as they are.
std::string Shown(const std::string& value) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (size_t i = 0; i < value.size() && i < 32; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    // The quote and the backslash are escaped too, so shown text can neither close the quotes
    // early nor pass for an escape: a quote inside the value shows as \x27.
    if (c >= 32 && c < 127 && c != '\'' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (value.size() > 32) out += "...";
  return out + "'";
}

// The file's lines, each without its LF and the CR before it; parsing reports against
// `name`, the path as given.
class Lines {
 public:
  Lines(const std::string& name, const uint8_t* data, size_t size, std::string* error) : name_(name), error_(error) {
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    // A last line without an LF still counts; a final LF adds no empty line after it, and size 0
    // gives no lines at all. Only a CR right before an LF is dropped, so a CR at the very end of
    // the file stays in the text.
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = lf ? lf : end;
      const char* text_end = stop;
      if (lf && text_end > p && text_end[-1] == '\r') --text_end;
      lines_.emplace_back(p, text_end);
      p = lf ? lf + 1 : end;
    }
  }

  size_t count() const { return lines_.size(); }

  // False (with the error) when the file ends before line n; the error names the line
  // after the last.
  bool Has(size_t n, const char* what) {
    // n counts from 1, as the line numbers in the error messages do.
    if (n <= lines_.size()) return true;
    return Fail(lines_.size() + 1, "the file ends before line " + std::to_string(n) + ", the " + what);
  }
  // Text, Name and Word index lines_[n - 1] without a check: each caller reaches them only for
  // lines that Has, Number or Port has found, or after comparing with count().
  const std::string& Text(size_t n) const { return lines_[n - 1]; }

  // A name: the line's bytes without blanks at the end.
  std::string Name(size_t n) const {
    std::string s = lines_[n - 1];
    while (!s.empty() && IsBlank(s.back())) s.pop_back();
    return s;
  }

  // A word: the line's bytes without blanks around them.
  std::string Word(size_t n) const {
    std::string s = Name(n);
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return s.substr(b);
  }

  // A whole number in [low, high], blanks around it allowed. With `fraction` a dot and
  // digits after it are dropped (a count of seconds written as 1234.000).
  bool Number(size_t n, const char* what, long long low, long long high, long long* out, bool fraction = false) {
    if (!Has(n, what)) return false;
    const std::string& s = lines_[n - 1];
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    size_t i = b;
    bool negative = false;
    // A sign must touch the digits: "- 5" is not a number, while "+7" gives 7.
    if (i < e && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    const size_t digits = i;
    long long value = 0;
    for (; i < e && s[i] >= '0' && s[i] <= '9'; ++i) {
      value = value * 10 + (s[i] - '0');
      // Checked per digit, so value cannot overflow; a magnitude above INT_MAX fails even when
      // high would allow it.
      if (value > INT_MAX) return Fail(n, std::string("the ") + what + " is out of range: " + Shown(s));
    }
    bool ok = i > digits;
    // Only a dot followed by at least one digit is skipped: "1234.000" gives 1234, while "1234."
    // leaves i on the dot and fails as not a number.
    if (ok && fraction && i + 1 < e && s[i] == '.' && s[i + 1] >= '0' && s[i + 1] <= '9') {
      for (++i; i < e && s[i] >= '0' && s[i] <= '9';) ++i;
    }
    if (!ok || i != e) return Fail(n, std::string("the ") + what + " is not a number: " + Shown(s));
    if (negative) value = -value;
    if (value < low || value > high)
      return Fail(n, std::string("the ") + what + " must be " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not " + std::to_string(value));
    *out = value;
    return true;
  }

  // A port name COMn, with or without a colon after it; gives n.
  bool Port(size_t n, long long* port) {
    if (!Has(n, "port (COMn)")) return false;
    std::string s = Word(n);
    if (!s.empty() && s.back() == ':') s.pop_back();
    // Three letters COM in any case and one to three digits: "com2:" gives 2, and "COM0" gives 0,
    // which the parsers take as local.
    bool ok = s.size() >= 4 && s.size() <= 6 && SameTextButCase(s.substr(0, 3), "COM");
    long long value = 0;
    for (size_t i = 3; ok && i < s.size(); ++i) {
      ok = s[i] >= '0' && s[i] <= '9';
      value = value * 10 + (s[i] - '0');
    }
    // The message shows the raw line, not the trimmed word.
    if (!ok) return Fail(n, "the port is not COMn: " + Shown(Text(n)));
    *port = value;
    return true;
  }

  // Returns false so that a parser can return the result directly.
  bool Fail(size_t n, const std::string& what) {
    *error_ = name_ + ":" + std::to_string(n) + ": " + what;
    return false;
  }

 private:
  std::string name_;
  std::string* error_;
  std::vector<std::string> lines_;
};

// The time left from a field meant to hold minutes (see the header for the rule).
int SecondsFromMinutes(long long minutes) {
  // 90 minutes gives 5,400 seconds; 3,000 is above 1,440 and is kept as 3,000 seconds. minutes is
  // at most INT_MAX here, so the product fits a long long.
  long long seconds = minutes > kMaxMinutesLeft ? minutes : minutes * 60;
  return static_cast<int>(std::min<long long>(seconds, kMaxSecondsLeft));
}

// The rate at the start of line n (see the header for the rule); 0 when not given.
int Rate(const Lines& f, size_t n) {
  if (n > f.count()) return 0;
  const std::string s = f.Word(n);
  long long value = 0;
  for (size_t i = 0; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    // "19200 BAUD,N,8,1" gives 19200, and a line that starts with anything but a digit gives 0. A
    // rate above the limit also gives 0, which keeps value from overflowing.
    if (value > kMaxBitsPerSecond) return 0;
  }
  return static_cast<int>(value);
}

int ScreenLines(long long lines) { return lines >= 10 && lines <= 255 ? static_cast<int>(lines) : 0; }

constexpr long long kMaxNode = 65535;

bool ParseDoor32(Lines& f, DropFile* d) {
  long long comm, handle, minutes, emulation, node;
  if (!f.Number(1, "comm type", 0, 2, &comm) || !f.Number(2, "comm handle", -1, INT_MAX, &handle)) return false;
  if (!f.Has(7, "alias")) return false;
  if (!f.Number(9, "minutes left", 0, INT_MAX, &minutes) || !f.Number(10, "emulation", 0, 4, &emulation) ||
      !f.Number(11, "node number", 0, kMaxNode, &node))
    return false;
  // comm was checked to 0-2, so the last choice is 2, telnet.
  d->comm = comm == 0 ? DoorComm::Local : comm == 1 ? DoorComm::Serial : DoorComm::Telnet;
  d->handle = static_cast<int>(handle);
  d->realName = f.Name(6);
  d->alias = f.Name(7);
  d->secondsLeft = SecondsFromMinutes(minutes);
  d->ansi = emulation != 0;
  // This overwrites the 0 that ParseDropFile set from the file name.
  d->node = static_cast<int>(node);
  d->bitsPerSecond = Rate(f, 3);
  return true;
}

bool ParseDoorSys(Lines& f, DropFile* d) {
  long long port, node, seconds;
  if (!f.Port(1, &port) || !f.Number(4, "node number", 0, kMaxNode, &node) || !f.Has(10, "user's name") ||
      !f.Number(18, "seconds left", 0, INT_MAX, &seconds) || !f.Has(20, "graphics mode (GR or NG)"))
    return false;
  const std::string graphics = f.Word(20);
  bool ansi;
  if (SameTextButCase(graphics, "GR") || SameTextButCase(graphics, "RIP")) {
    ansi = true;
  } else if (SameTextButCase(graphics, "NG") || SameTextButCase(graphics, "7E")) {
    ansi = false;
  } else {
    return f.Fail(20, "the graphics mode is not GR, RIP, NG or 7E: " + Shown(f.Text(20)));
  }
  long long lines = 0;
  if (f.count() >= 21 && !f.Number(21, "screen lines", 0, INT_MAX, &lines)) return false;
  d->comm = port == 0 ? DoorComm::Local : DoorComm::Serial;
  d->node = static_cast<int>(node);
  d->realName = f.Name(10);
  d->alias = f.count() >= 36 ? f.Name(36) : d->realName;
  // This field already holds seconds, so it is only capped, not run through SecondsFromMinutes.
  d->secondsLeft = static_cast<int>(std::min<long long>(seconds, kMaxSecondsLeft));
  d->ansi = ansi;
  d->screenLines = ScreenLines(lines);
  d->bitsPerSecond = Rate(f, 2);
  return true;
}

bool ParseDorInfo(Lines& f, DropFile* d) {
  long long port, graphics, minutes;
  if (!f.Has(1, "BBS name") || !f.Port(4, &port) || !f.Has(8, "user's last name") ||
      !f.Number(10, "graphics mode", 0, 3, &graphics) || !f.Number(12, "minutes left", 0, INT_MAX, &minutes))
    return false;
  std::string name = f.Name(7);
  const std::string last = f.Name(8);
  if (!last.empty()) name += (name.empty() ? "" : " ") + last;
  d->comm = port == 0 ? DoorComm::Local : DoorComm::Serial;
  d->bbsName = f.Name(1);
  // The node is not set here; it stays the digit from the file name that ParseDropFile stored.
  d->alias = d->realName = name;
  d->ansi = graphics != 0;
  d->secondsLeft = SecondsFromMinutes(minutes);
  d->bitsPerSecond = Rate(f, 5);
  return true;
}

bool ParseChain(Lines& f, DropFile* d) {
  long long lines, ansi, seconds;
  if (!f.Has(3, "real name") || !f.Number(10, "screen lines", 0, INT_MAX, &lines) ||
      !f.Number(14, "ANSI flag", 0, 1, &ansi) || !f.Number(16, "seconds left", 0, INT_MAX, &seconds, true))
    return false;
  d->alias = f.Name(2);
  d->realName = f.Name(3);
  d->screenLines = ScreenLines(lines);
  d->ansi = ansi != 0;
  d->secondsLeft = static_cast<int>(std::min<long long>(seconds, kMaxSecondsLeft));
  if (f.count() >= 22) d->bbsName = f.Name(22);
  return true;
}

std::string BaseName(const std::string& path) {
  // Only '/' separates, so a backslash stays part of the base name.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void CopyName(const std::string& from, uint8_t* to, size_t* length) {
  *length = std::min(from.size(), kDoorNameSize);
  std::memcpy(to, from.data(), *length);
}

}  // namespace

bool DropFileFormatFromName(const std::string& path, DropFileFormat* format, int* node) {
  const std::string name = BaseName(path);
  *node = 0;
  if (SameTextButCase(name, "DOOR32.SYS")) {
    *format = DropFileFormat::Door32Sys;
  } else if (SameTextButCase(name, "DOOR.SYS")) {
    *format = DropFileFormat::DoorSys;
  } else if (SameTextButCase(name, "CHAIN.TXT")) {
    *format = DropFileFormat::ChainTxt;
  } else if (name.size() == 12 && SameTextButCase(name.substr(0, 7), "DORINFO") && name[7] >= '1' &&
             name[7] <= '9' && SameTextButCase(name.substr(8), ".DEF")) {
    *format = DropFileFormat::DorInfoDef;
    *node = name[7] - '0';
  } else {
    return false;
  }
  return true;
}

bool ParseDropFile(const std::string& path, const uint8_t* data, size_t size, DropFile* out, std::string* error) {
  DropFile d;
  int node = 0;
  if (!DropFileFormatFromName(path, &d.format, &node)) {
    *error = path + ": not a drop file name (DOOR32.SYS, DOOR.SYS, DORINFOn.DEF or CHAIN.TXT, in any case)";
    return false;
  }
  // A file read by ReadDropFile that holds more than kMaxDropFileSize bytes arrives with one byte
  // too many and is refused here.
  if (size > kMaxDropFileSize) {
    *error = path + ": larger than " + std::to_string(kMaxDropFileSize) + " bytes";
    return false;
  }
  // Set before the layout's parser runs, so DORINFOn.DEF keeps the digit, while DOOR32.SYS and
  // DOOR.SYS overwrite it.
  d.node = node;
  Lines lines(path, data, size, error);
  bool ok = false;
  switch (d.format) {
    case DropFileFormat::Door32Sys: ok = ParseDoor32(lines, &d); break;
    case DropFileFormat::DoorSys: ok = ParseDoorSys(lines, &d); break;
    case DropFileFormat::DorInfoDef: ok = ParseDorInfo(lines, &d); break;
    case DropFileFormat::ChainTxt: ok = ParseChain(lines, &d); break;
  }
  // out is written only on success.
  if (ok) *out = d;
  return ok;
}

bool ReadDropFile(const std::string& path, DropFile* out, std::string* error) {
  DropFileFormat format;
  int node;
  // A wrong name is reported by ParseDropFile with its usual message, before anything is opened.
  if (!DropFileFormatFromName(path, &format, &node)) return ParseDropFile(path, nullptr, 0, out, error);
  // Not blocking on a pipe, not taking a terminal: only a regular file is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st;
  // O_NONBLOCK lets open return at once on a FIFO or a device, and this check then refuses it.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    *error = path + ": not a regular file";
    return false;
  }
  // The buffer is one byte larger than the limit, so a file that fills it is larger than allowed
  // and fails ParseDropFile's size check.
  std::vector<uint8_t> bytes(kMaxDropFileSize + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A read interrupted by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    // End of file; short reads simply loop until the buffer is full or the file ends.
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  return ParseDropFile(path, bytes.data(), got, out, error);
}

DoorIdentity IdentityFromDropFile(const DropFile& drop) {
  DoorIdentity who{};
  who.node = drop.node;
  // Names longer than kDoorNameSize are cut, and aliasLength and realNameLength give the bytes in
  // use.
  CopyName(drop.alias, who.alias, &who.aliasLength);
  CopyName(drop.realName, who.realName, &who.realNameLength);
  return who;
}
