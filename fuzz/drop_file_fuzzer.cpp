// The drop-file readers on any bytes. The first byte picks the file's name (each layout,
// in two cases of letters, with a directory part or not); the rest is the file. A file
// refused must be refused with "NAME:LINE: ..." for a line the file has or the one after
// its last; a file taken must give values in their documented ranges. And the inbox's
// log line for the caller it names must be one line, five tabs (six for a refused save),
// no control byte, UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cp437.h"
#include "dos_inbox.h"
#include "drop_file.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "drop file: %s %s\n", what, detail.c_str());
  std::abort();
}

const char* const kNames[] = {"DOOR32.SYS", "door32.sys", "DOOR.SYS", "door.sys", "DORINFO1.DEF", "dorinfo7.def",
                              "CHAIN.TXT",  "chain.txt",  "/bbs/node1/DOOR32.SYS", "node2/Door.Sys"};

size_t CountLines(const uint8_t* data, size_t size) {
  size_t lines = static_cast<size_t>(std::count(data, data + size, '\n'));
  return size > 0 && data[size - 1] != '\n' ? lines + 1 : lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  ++data;
  --size;
  DropFile d;
  std::string error;
  if (!ParseDropFile(name, data, size, &d, &error)) {
    if (error.compare(0, name.size() + 1, name + ":") != 0) Fail("the error names another file:", error);
    const char* line = error.c_str() + name.size() + 1;
    char* end = nullptr;
    const unsigned long n = std::strtoul(line, &end, 10);
    if (end == line || *end != ':' || n < 1 || n > CountLines(data, size) + 1) Fail("the error's line:", error);
    for (char c : error)
      if (static_cast<unsigned char>(c) < 32 || c == 127) Fail("a control byte in the error");
    return 0;
  }
  if (d.secondsLeft < 0 || d.secondsLeft > kMaxSecondsLeft) Fail("seconds left out of range");
  if (d.node < 0 || d.node > 65535) Fail("node out of range");
  if (d.handle < -1) Fail("handle below -1");
  if (d.screenLines != 0 && (d.screenLines < 10 || d.screenLines > 255)) Fail("screen lines out of range");
  for (const std::string* s : {&d.alias, &d.realName, &d.bbsName})
    if (s->find('\n') != std::string::npos) Fail("a name holds a line end");

  const DoorIdentity who = IdentityFromDropFile(d);
  char line[2048];
  const size_t n = FormatInboxLogLine(1750000000, who, reinterpret_cast<const uint8_t*>("KR-art.APP"), line, sizeof line);
  std::string s(line, n);
  if (std::count(s.begin(), s.end(), '\t') != 5 || s.back() != '\n' || std::count(s.begin(), s.end(), '\n') != 1)
    Fail("the log line is not one line of six fields");
  // A refused save's line is the same with a seventh field.
  char refused[2048];
  const size_t m = FormatInboxLogLine(1750000000, who, reinterpret_cast<const uint8_t*>("KR-art.APP"), refused,
                                      sizeof refused, "refused:max-applications");
  if (std::string(refused, m) != s.substr(0, s.size() - 1) + "\trefused:max-applications\n")
    Fail("the refused save's line is not the saved one's with a seventh field");
  const char* p = s.data();
  const char* end = s.data() + s.size();
  while (p < end) {
    const uint32_t c = NextUtf8(&p, end);
    if (c == 0xFFFD) Fail("the log line is not UTF-8");
    if ((c < 32 && c != '\t' && c != '\n') || c == 127 || (c >= 0x80 && c < 0xA0)) Fail("a control in the log line");
  }
  return 0;
}
