// The headless frontend's script reader on any bytes. A script it refuses must say which
// line; one it takes is then played, through the headless host, to a tiny program that
// reads keys until Ctrl+Break ends it (one is added after the script): the program must
// receive exactly the keys of the script that reach it, in order, up to the first
// Ctrl+Break (ExpectedKeys). Scripts
// that would write screenshots or dumps are only parsed, so input never names a file to
// write.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bios_keyboard.h"
#include "dos_runtime.h"
#include "headless_host.h"
#include "host.h"
#include "key_script.h"
#include "machine.h"

namespace {

std::string scriptPath;
std::vector<KeyStroke> received;

[[noreturn]] void Fail(const char* what, long long detail) {
  std::fprintf(stderr, "script: %s (%lld)\n", what, detail);
  std::abort();
}

void ReadKeysForEver() {
  for (;;) {
    KeyStroke k = BiosReadKey();
    CheckBreak();
    received.push_back(k);
  }
}

// The keys the program must receive, played out as the script's rules say: at each read
// lines run until a key has gone in (a `text` key waits for room; a burst puts all its
// keys in and what does not fit is lost), a `wait` holds the next line back until the
// program has emptied the buffer, and Ctrl+Break empties the buffer and ends it all.
std::vector<KeyStroke> ExpectedKeys(const std::vector<ScriptLine>& lines) {
  constexpr size_t kRoom = kKeyBufferSlots - 1;
  std::vector<KeyStroke> expected;
  std::deque<KeyStroke> buffer, pending;
  size_t next = 0;
  bool waiting = false;
  for (;;) {
    if (!waiting && !pending.empty()) {
      if (buffer.size() < kRoom) {
        buffer.push_back(pending.front());
        pending.pop_front();
      }
    } else if (!waiting) {
      bool served = false;
      while (!served && next < lines.size()) {
        const ScriptLine& line = lines[next++];
        switch (line.op) {
          case ScriptOp::Keys:
            pending.assign(line.keys.begin(), line.keys.end());
            if (!pending.empty() && buffer.size() < kRoom) {
              buffer.push_back(pending.front());
              pending.pop_front();
            }
            served = !line.keys.empty();
            break;
          case ScriptOp::Burst:
            for (KeyStroke k : line.keys)
              if (buffer.size() < kRoom) buffer.push_back(k);
            served = !line.keys.empty();
            break;
          case ScriptOp::Break: return expected;  // the buffer is emptied, the program ends
          case ScriptOp::Wait:
            waiting = line.milliseconds > 0;  // "wait 0" is over at once
            served = true;
            break;
          default: break;
        }
      }
      if (!served) return expected;  // cannot happen: the script ends with Ctrl+Break
    }
    if (!buffer.empty()) {
      expected.push_back(buffer.front());
      buffer.pop_front();
    } else {
      waiting = false;  // the program waits for a key: the wait's time passes
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/morvafuzzscriptXXXXXX";
  int fd = ::mkstemp(tmpl);
  if (fd < 0) Fail("mkstemp", errno);
  ::close(fd);
  scriptPath = tmpl;
  std::atexit([] { ::unlink(scriptPath.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScriptLine> lines;
  std::string error;
  const char* text = reinterpret_cast<const char*>(data);
  if (!ParseScript(text, size, &lines, &error)) {
    if (error.rfind("script line ", 0) != 0) Fail("error names no line", static_cast<long long>(error.size()));
    return 0;
  }
  int lastLine = 0;
  for (const ScriptLine& line : lines) {
    if (line.lineNumber <= lastLine) Fail("line numbers out of order", line.lineNumber);
    lastLine = line.lineNumber;
    if (line.op != ScriptOp::Keys && line.op != ScriptOp::Burst && line.op != ScriptOp::Break &&
        line.op != ScriptOp::Wait)
      return 0;  // writes files
  }
  const std::vector<KeyStroke> expected = ExpectedKeys(lines);

  int fd = ::open(scriptPath.c_str(), O_WRONLY | O_TRUNC);
  static const char kEnd[] = "\nkey Ctrl+Break\n";
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) ||
      ::write(fd, kEnd, sizeof kEnd - 1) != sizeof kEnd - 1 || ::close(fd) != 0)
    Fail("cannot write script", errno);
  std::unique_ptr<Host> host = CreateHeadlessHost(scriptPath.c_str(), &error);
  if (!host) Fail("the host refused a script the parser took", 0);
  ActiveHost = host.get();
  ResetMachine();
  received.clear();
  int status = 0;
  try {
    ReadKeysForEver();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  host->AtExit(status);
  ActiveHost = nullptr;
  if (status != 255) Fail("ended otherwise than by Ctrl+Break", status);
  if (received != expected) Fail("keys differ from the script", static_cast<long long>(received.size()));
  return 0;
}
