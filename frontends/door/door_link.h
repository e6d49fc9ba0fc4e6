// The connection to the caller as the terminal frontend's link: the drop file's socket
// with telnet on it, or standard input and output. Also where the launcher's own last
// words to the caller go.
#pragma once
#include <memory>
#include <string>

#include "drop_file.h"
#include "terminal_link.h"

class TelnetCodec;

class DoorConnection {
 public:
  DoorConnection();
  ~DoorConnection();
  DoorConnection(const DoorConnection&) = delete;
  DoorConnection& operator=(const DoorConnection&) = delete;

  // Chooses the connection: the drop file's handle when it is a stream socket (telnet),
  // else standard input and output. Sets the character set. Nothing is sent yet.
  void Choose(const DropFile& drop, bool utf8);
  // A connected stream socket `fd`: with telnet on it, or the bytes as they are (rlogin,
  // its opening already read), at 80x25.
  void ChooseSocket(int fd, bool telnet, bool utf8);
  // Sends the telnet opening on a socket (nothing on standard output). False when the
  // link is already lost.
  bool Open();
  // One line to the caller, as the link carries it, on a line of its own: after the
  // program (`afterScreen`, the terminal's modes already back) under the PC's screen.
  // Best effort.
  void SayLine(const std::string& text, bool afterScreen);

  bool onSocket() const { return socket_; }
  // The link for the terminal frontend, with the limits still to be set.
  TerminalLink& link() { return link_; }

 private:
  class Input;
  class Output;
  // Sends `bytes` through `filter` (none: as they are); false when the link is lost.
  bool Send(const std::string& bytes, LinkFilter* filter);

  TerminalLink link_;
  bool socket_ = false;
  std::unique_ptr<TelnetCodec> codec_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<Output> output_;
};

// Standard error is for the BBS's log, never the caller: when it is the same terminal
// (or the same file or socket) as the caller's output, it goes to /dev/null from here on.
// True when it did.
bool KeepStandardErrorFromCaller(int outputFd);
