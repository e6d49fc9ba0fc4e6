// A telnet caller of a socket door, for the door's end-to-end tests: the test starts the
// door as a child with its end of a socket pair at a known descriptor (the number a
// DOOR32.SYS names), and this side plays the caller's telnet client and terminal. It
// takes the telnet commands out of what the door sends and answers them as a client that
// does character mode does (WILL NAWS with an 80x25 window, WILL TERMINAL-TYPE and "ANSI"
// when asked, DO for the door's ECHO and SUPPRESS-GO-AHEAD, a refusal of anything else);
// the rest goes to a libvterm screen, code page 437 shown as a BBS terminal shows it.
// Keys go out as telnet carries them: byte 255 doubled, Enter as CR NUL (or CR LF).
// Without telnet (an rlogin caller, its opening sent by the test) the bytes go both ways
// as they are. The door's end is at kDoorSocketFd (a BBS's door) or on standard input
// and output (a door without a BBS, as inetd and systemd's Accept=yes hand it over).
// Waiting is by content with a generous time-out, never by sleeping.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "terminal_screen.h"

// The descriptor the door's end of the socket gets in the child.
constexpr int kDoorSocketFd = 7;

// A telnet command as it came: IAC and the command byte, the option of a negotiation,
// the bytes of a subnegotiation after its option.
struct TelnetCommand {
  uint8_t command = 0;  // 240-254: SE ... DONT; 250 SB for a whole subnegotiation
  int option = -1;      // -1 for a command without one
  std::string payload;  // SB: the bytes between the option and IAC SE, IAC IAC as one 255
  bool operator==(const TelnetCommand& o) const {
    return command == o.command && option == o.option && payload == o.payload;
  }
};

class TelnetPeer : public TerminalScreen {
 public:
  enum class Enter { CrNul, CrLf };

  // `cp437`: the door's text bytes are code page 437 (a BBS terminal); otherwise UTF-8.
  explicit TelnetPeer(bool cp437 = true, int columns = 80, int rows = 25);
  ~TelnetPeer() override;

  // Off: the commands are recorded but not answered (a client that says nothing).
  void SetAnswering(bool on) { answering_ = on; }
  // The terminal answers none of the door's questions (device attributes and the like).
  void AnswerNoQueries() { AnswerTo(nullptr); }
  void SetEnter(Enter enter) { enter_ = enter; }
  // The terminal type told when the door asks (default "ANSI").
  void SetTerminalType(const std::string& type) { terminalType_ = type; }
  // Off: no telnet on the wire (rlogin after its opening); call before Start.
  void SetTelnet(bool on) { telnet_ = on; }
  // The door's end on the child's standard input and output instead of kDoorSocketFd
  // (call before Start), as inetd and systemd hand a caller to `morvadoor --caller
  // telnet`; out() then has nothing.
  void OnStandardInput() { onStandardInput_ = true; }

  // Starts `binary args...` in `workdir` with the door's end of a fresh socket pair at
  // kDoorSocketFd, standard input from /dev/null and standard output and error kept for
  // out() and err(); the environment's variables plus `env`. False when it cannot start.
  bool Start(const std::string& binary, const std::vector<std::string>& args, const std::string& workdir,
             const std::map<std::string, std::string>& env = {});

  // Keep a copy of the door's end of the socket here, as a BBS keeps its caller's
  // socket while the door runs and after (call before Start): its flags can then be
  // looked at (doorEndFlags) and must be as the BBS left them. The copy is closed
  // when the door is reaped.
  void KeepDoorEnd() { keepDoorEnd_ = true; }
  // The door's end gets a send buffer of a few kilobytes (call before Start): a caller
  // who stops reading fills it with a frame or two, so the door's last words find no
  // room.
  void SmallSendBuffer() { smallSendBuffer_ = true; }
  // The flags of the door's end as the BBS handed it over (before the door started).
  int doorEndFlagsAtStart() const { return doorEndFlagsAtStart_; }
  // The file status flags (F_GETFL) of the door's end: now, while the copy is kept, and
  // as they were when the door was reaped; -1 when no copy is kept.
  int doorEndFlags() const;

  // A caller who sends without reading anything: repeats `pattern` until `total` bytes
  // went out, the door has ended, or `timeoutMs` passed. Returns the bytes sent.
  size_t FloodWithoutReading(const std::string& pattern, size_t total, int timeoutMs);
  // Reaps the door without reading its output (a caller who stopped reading): its exit
  // status as WaitExit gives it, -1 when it has not ended within `timeoutMs`.
  int WaitExitWithoutReading(int timeoutMs);
  // Whether the door has ended (is reaped, or can be now).
  bool Ended();
  // The door's peak resident memory in kilobytes, once it has been reaped (0 before).
  long peakRssKb() const { return peakRssKb_; }
  // What this side sent that the door left unread, as it was when the door was reaped
  // (with KeepDoorEnd; -1 before).
  long unreadAtExit() const { return unreadAtExit_; }

  // The caller types `keys`: each byte 255 goes as IAC IAC and each CR as Enter goes.
  void Send(const std::string& keys);
  // Bytes on the wire as they are (a test's own telnet commands).
  void SendRaw(const std::string& wire);

  // Reads what the door sent (waiting up to `timeoutMs`); false once the door's end
  // closed.
  bool Pump(int timeoutMs) override;
  // Reads to the end of the door's output and reaps the door: its exit status, or 128 +
  // the signal that ended it; -1 on the time-out.
  int WaitExit(int timeoutMs = 90000);
  // The caller goes away: the socket is closed.
  void Hangup();
  pid_t pid() const { return pid_; }

  // What the door sent besides commands (the text bytes, 255 once for IAC IAC).
  const std::string& data() const { return data_; }
  // The door's telnet commands in the order they came.
  const std::vector<TelnetCommand>& commands() const { return commands_; }
  // Everything this side sent on the wire.
  const std::string& sent() const { return sent_; }
  // Malformed sequences the door sent (IAC inside a subnegotiation followed by neither
  // IAC nor SE).
  int protocolErrors() const { return protocolErrors_; }
  // The door's standard output and error so far.
  std::string out() const;
  std::string err() const;

 private:
  // Keys as telnet carries them: 255 doubled, CR as the Enter chosen.
  std::string Encoded(const std::string& keys) const;
  // Queues bytes for the door; Flush sends what the socket takes now.
  void Write(const std::string& wire);
  void Flush();
  void TakeByte(uint8_t b, std::string* shown);
  void TakeCommand(const TelnetCommand& c);

  // Reaps the door if it has ended; true when it is reaped.
  bool Reap();

  bool cp437_;
  bool answering_ = true;
  bool telnet_ = true;
  bool onStandardInput_ = false;
  bool keepDoorEnd_ = false;
  bool smallSendBuffer_ = false;
  int doorEndFlagsAtStart_ = -1;
  int doorEnd_ = -1;            // the BBS's copy of the door's end
  int doorEndFlagsAtExit_ = -1;
  long peakRssKb_ = 0;
  long unreadAtExit_ = -1;
  int exitStatus_ = -1;
  Enter enter_ = Enter::CrNul;
  std::string terminalType_ = "ANSI";
  int socket_ = -1;
  int outFd_ = -1, errFd_ = -1;  // memory files the child's standard output and error go to
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string data_, sent_;
  std::string outgoing_;  // queued for the door, not yet taken by the socket
  std::vector<TelnetCommand> commands_;
  int protocolErrors_ = 0;
  // The reading of the wire, across reads.
  enum class Reading { Data, Iac, Option, Sub, SubIac } reading_ = Reading::Data;
  uint8_t pendingCommand_ = 0;
  std::string sub_;
  // Options agreed on (so a repeated request gets no second answer).
  bool weAgreed_[256] = {};    // we WILL (the door said DO)
  bool theyAgreed_[256] = {};  // the door WILL (we said DO)
};
