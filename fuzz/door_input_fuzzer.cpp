// The whole input path of a door's connection on any bytes a caller sends: the door's
// telnet filter (the codec, its answers, the window size), then the terminal's reply
// filter and key decoder, cut into reads as the terminal host reads them, and the keys
// typed into applicant running in a scratch directory. What no caller may change: the
// window stays within the limits (the end-to-end tests draw the largest); the reply filter
// holds no more than its longest sequence; the answers waiting for a caller who reads
// none end the link at their cap, never grow past it; and the program ends as a program
// does. Run it with a small -rss_limit_mb and -timeout: a size taken as it came, a
// sequence rescanned whole for each byte or a queue without bound shows as either.
// Every input goes the whole input path; the program runs for one in 16 (its run took
// most of each execution, and the key script target fuzzes the programs with keys).
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bios_keyboard.h"
#include "caller_limits.h"
#include "door_link.h"
#include "dos_runtime.h"
#include "drop_file.h"
#include "entry.h"
#include "terminal_detect.h"
#include "terminal_keys.h"
#include "test_host.h"
#include "vga.h"

namespace {

TestHost host;
int doorEnd = -1;
int firstFreeDescriptor = -1;
int startDir = -1;  // where the fuzzer runs (its inputs' paths are relative to it)
std::string scratch;
// Keys typed into the program at most: enough for every screen and a form's fields.
constexpr size_t kMaxKeys = 200;
// One key decoder for each character set, started over for each input: building one
// reads the terminal's description, which took more time than a short input's decoding.
// The description is fixed (not TERM's), so a run does not depend on where it runs.
TerminalKeys* decoders[2];
size_t decoderRoom[2];  // what an empty decoder takes

// Whether the input's keys are typed into the program: one input in 16, by the FNV-1a
// hash of all its bytes. Each mutant has a hash of its own, so the share of executions
// that run the program stays one in 16 whatever the corpus fills with.
bool RunsTheProgram(const uint8_t* data, size_t size) {
  uint64_t hash = 0xcbf29ce484222325u;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3u;
  return hash % 16 == 0;
}

[[noreturn]] void Fail(const char* what, long long detail) {
  std::fprintf(stderr, "door input: %s (%lld)\n", what, detail);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) Fail("socketpair", errno);
  doorEnd = pair[0];
  char tmpl[] = "/tmp/morvafuzzdoorXXXXXX";
  if (!mkdtemp(tmpl)) Fail("mkdtemp", errno);
  scratch = tmpl;
  startDir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (startDir < 0) Fail("open .", errno);
  std::atexit([] { std::system(("rm -rf '" + scratch + "'").c_str()); });
  for (int utf8 = 0; utf8 < 2; ++utf8) {
    decoders[utf8] = new TerminalKeys(utf8 != 0, false, "xterm");
    decoderRoom[utf8] = decoders[utf8]->Room();
  }
  firstFreeDescriptor = ::dup(0);
  ::close(firstFreeDescriptor);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool program = RunsTheProgram(data, size);
  // The first byte: the character set, BBS keys, and how the stream is cut into reads.
  const uint8_t mode = data[0];
  const bool utf8 = mode & 1, bbsKeys = mode & 2;
  const size_t readSize = (mode >> 2) % 2 == 0 ? 1024 : 1 + (mode >> 3) % 7;
  ++data;
  --size;

  DropFile drop;
  drop.comm = DoorComm::Telnet;
  drop.handle = doorEnd;
  DoorConnection connection;
  connection.Choose(drop, utf8);
  if (!connection.onSocket()) Fail("the socket is not taken", doorEnd);
  LinkFilter* input = connection.link().inputFilter;

  ReplyFilter replies;
  TerminalKeys& keys = *decoders[utf8];
  keys.Reset();
  keys.SetDel127IsDelete(false);
  if (keys.Room() != decoderRoom[utf8]) Fail("the decoder holds bytes after a reset", static_cast<long long>(keys.Room()));
  keys.SetDel127IsDelete(bbsKeys);
  std::vector<TerminalKey> decoded;
  std::vector<TerminalKey> typed;
  size_t waiting = 0;  // answers queued for a caller who reads none
  for (size_t at = 0; at < size;) {
    // A read as the host makes it: at most a step's worth and what the decoder takes.
    size_t n = std::min({readSize, size - at, keys.Room(), caller_limits::kMaxInputPerStep});
    if (n == 0) {
      keys.Decode(&decoded, true);
      if (keys.Room() == 0) Fail("the key decoder takes nothing more", 0);
      continue;
    }
    std::string bytes, reply;
    input->Filter(data + at, n, &bytes);
    input->TakeReply(&reply);
    at += n;
    // Each read's answers are a few times its size, so the host's cap bounds them.
    if (reply.size() > 4 * n + 64) Fail("answers out of proportion", static_cast<long long>(reply.size()));
    waiting += reply.size();
    if (waiting > caller_limits::kMaxWaitingReplyBytes) break;  // the link is taken as lost
    int columns = 0, rows = 0;
    if (input->SizeChanged(&columns, &rows)) {
      if (columns < caller_limits::kMinWindow || columns > caller_limits::kMaxWindow ||
          rows < caller_limits::kMinWindow || rows > caller_limits::kMaxWindow)
        Fail("window size out of limits", static_cast<long long>(columns) * 100000 + rows);
    }
    std::string passed;
    replies.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &passed);
    if (replies.HeldBytes() > caller_limits::kMaxStringSequenceBytes)
      Fail("reply filter holds too much", static_cast<long long>(replies.HeldBytes()));
    keys.Push(reinterpret_cast<const uint8_t*>(passed.data()), passed.size());
    decoded.clear();
    keys.Decode(&decoded, false);
    for (const TerminalKey& k : decoded)
      if (typed.size() < kMaxKeys) typed.push_back(k);
  }
  // The input is over: what is held is released, as the Escape time-out does.
  std::string rest;
  replies.Release(&rest);
  keys.Push(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
  decoded.clear();
  keys.Decode(&decoded, true);
  for (const TerminalKey& k : decoded)
    if (typed.size() < kMaxKeys) typed.push_back(k);

  if (!program) return 0;
  // The keys typed into the program, up to a Ctrl+Break (which would end it).
  host.Start();
  ResetApplicant();
  char arg0[] = "applicant";
  char* argv[] = {arg0, nullptr};
  SetCommandLine(1, argv);
  for (const TerminalKey& k : typed) {
    if (k.isBreak) break;
    host.keys.push_back(k.stroke);
  }
  int status = 0;
  // Whatever the program saves lands in the scratch directory, not where the fuzzer runs.
  if (::chdir(scratch.c_str()) != 0) Fail("chdir", errno);
  try {
    ApplicantMain();
  } catch (const ProgramExit& e) {
    status = e.status;
  }
  if (::fchdir(startDir) != 0) Fail("fchdir", errno);
  // What DOS does for a program that ends: its files are closed.
  for (int fd = firstFreeDescriptor; fd < firstFreeDescriptor + 16; ++fd)
    if (::fcntl(fd, F_GETFD) != -1) ::close(fd);
  if (status < 0 || status > 255) Fail("exit status", status);
  return 0;
}
