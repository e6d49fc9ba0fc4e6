#include "door_link.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "caller_limits.h"
#include "socket_handle.h"
#include "telnet_codec.h"

// The caller's bytes: telnet taken out; the protocol's answers handed to the frontend to
// send, the window size from NAWS.
class DoorConnection::Input final : public LinkFilter {
 public:
  explicit Input(TelnetCodec* codec) : codec_(codec) {}
  void Filter(const uint8_t* in, size_t size, std::string* out) override { codec_->Decode(in, size, out, &reply_); }
  void TakeReply(std::string* reply) override {
    reply->append(reply_);
    reply_.clear();
  }
  bool SizeChanged(int* columns, int* rows) override {
    int c = 0, r = 0;
    if (!codec_->TakeWindowSize(&c, &r)) return false;
    // A dimension the caller's client does not know is taken as the PC's screen; any
    // other is kept within what a window can be.
    *columns = c > 0 ? caller_limits::ClampWindow(c) : 80;
    *rows = r > 0 ? caller_limits::ClampWindow(r) : 25;
    return true;
  }
  std::string TerminalType() const override { return codec_->terminalType(); }
  bool TerminalTypePending() const override { return codec_->terminalTypePending(); }

 private:
  TelnetCodec* codec_;
  std::string reply_;
};

class DoorConnection::Output final : public LinkFilter {
 public:
  explicit Output(TelnetCodec* codec) : codec_(codec) {}
  void Filter(const uint8_t* in, size_t size, std::string* out) override { codec_->Encode(in, size, out); }

 private:
  TelnetCodec* codec_;
};

DoorConnection::DoorConnection() = default;
DoorConnection::~DoorConnection() = default;

void DoorConnection::Choose(const DropFile& drop, bool utf8) {
  if (drop.comm == DoorComm::Telnet && IsStreamSocket(drop.handle)) {
    ChooseSocket(drop.handle, true, utf8);
    return;
  }
  link_ = TerminalLink{};
  link_.utf8 = utf8 ? 1 : 0;
  socket_ = false;
  link_.inputFd = 0;
  link_.outputFd = 1;
  link_.tty = isatty(0) != 0;
  link_.sizeFromTty = isatty(1) != 0;
}

void DoorConnection::ChooseSocket(int fd, bool telnet, bool utf8) {
  link_ = TerminalLink{};
  link_.utf8 = utf8 ? 1 : 0;
  socket_ = telnet;
  link_.inputFd = link_.outputFd = fd;
  link_.tty = false;
  // The size is what the caller's client reports (NAWS); until then, and without
  // telnet, the PC's screen.
  link_.sizeFromTty = false;
  if (!telnet) return;
  codec_ = std::make_unique<TelnetCodec>();
  input_ = std::make_unique<Input>(codec_.get());
  output_ = std::make_unique<Output>(codec_.get());
  link_.inputFilter = input_.get();
  link_.outputFilter = output_.get();
}

bool DoorConnection::Send(const std::string& bytes, LinkFilter* filter) {
  // Never blocked on a caller who does not read: a few seconds at most for room.
  LinkOutput out;
  out.Reset(link_.outputFd, filter);
  out.Add(bytes);
  return out.Drain(caller_limits::kLastWordsMilliseconds);
}

bool DoorConnection::Open() { return !socket_ || Send(codec_->Opening(), nullptr); }

void DoorConnection::SayLine(const std::string& text, bool afterScreen) {
  // Under the PC's screen, in plain colours, whatever the program left there.
  Send((afterScreen ? "\x1b[0m\x1b[25H\r\n" : "\r\n") + text + "\r\n", output_.get());
}

bool KeepStandardErrorFromCaller(int outputFd) {
  struct stat err {}, out {};
  if (fstat(2, &err) != 0 || fstat(outputFd, &out) != 0) return false;
  const bool sameFile = err.st_dev == out.st_dev && err.st_ino == out.st_ino;
  if (!SameTerminal(2, outputFd) && !sameFile) return false;
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return false;
  dup2(null, 2);
  close(null);
  return true;
}
