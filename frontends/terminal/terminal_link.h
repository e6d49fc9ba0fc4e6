// The link between the terminal frontend and the user's terminal: where the bytes come
// from and go to. On its own it is the process's standard input and output; a launcher
// (a BBS door, a network server) gives its own descriptors, a filter on each direction
// (a network protocol's escapes), the window size when the terminal reports it itself
// instead of through the tty, and limits on the session (a BBS door's time).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Rewrites the bytes of one direction of a link.
class LinkFilter {
 public:
  virtual ~LinkFilter() = default;
  // Appends to `out` what `in` becomes.
  virtual void Filter(const uint8_t* in, size_t size, std::string* out) = 0;
  // An input filter that hears the terminal's size (a network protocol's window-size
  // report) tells it here once after each Filter that brought a new one.
  virtual bool SizeChanged(int* columns, int* rows) {
    (void)columns;
    (void)rows;
    return false;
  }
  // Bytes the filter must send back over the link itself (a network protocol's answers
  // to what it heard), taken after each Filter of the input: they go out at once, after
  // what is already on its way and as they are, without the output filter.
  virtual void TakeReply(std::string* reply) { (void)reply; }
  // The terminal's type as the protocol heard it (telnet's TERMINAL-TYPE), or empty
  // (then the link's own, TerminalLink::terminalType, counts).
  virtual std::string TerminalType() const { return ""; }
  // Whether the terminal's type may still come (asked for, neither told nor refused):
  // the start-up questions' wait goes on for it, within their time-out.
  virtual bool TerminalTypePending() const { return false; }
};

// What a program that ends because its link is gone (end of input, a failed write,
// SIGHUP) exits with, when no signal is raised again for it and the launcher says no
// other (TerminalLink::lostStatus): 128 plus SIGHUP.
constexpr int kLinkLostStatus = 129;

// A limit on the session: when it passes, the program ends with `status` (nothing
// half-typed is saved, as when the link is lost), and the terminal gets its last screen
// and its modes back as at a normal end; what to say then is the launcher's business.
struct LinkLimit {
  int64_t milliseconds = 0;  // 0: no limit
  int status = 0;            // what the program exits with (not 0)
};

// TerminalLink::utf8 for a caller whose locale the host does not know (a terminal under
// sshd): code page 437 for a BBS terminal program (as its answers or its type say), UTF-8
// for any other, unless a setting (MORVA_TERM_CHARSET) says which.
constexpr int kLinkUtf8UnlessBbsTerminal = 2;

struct TerminalLink {
  int inputFd = 0;
  int outputFd = 1;
  LinkFilter* inputFilter = nullptr;   // not owned; null: the bytes as they come
  LinkFilter* outputFilter = nullptr;  // not owned
  // Whether the descriptors are a terminal whose modes are set while the program runs
  // (raw input, no echo) and restored after.
  bool tty = true;
  // Whether the size comes from the tty (and changes with SIGWINCH); otherwise it is
  // `columns` x `rows`, or what the input filter hears.
  bool sizeFromTty = true;
  int columns = 80;
  int rows = 25;
  // The launcher's choice of characters (1 UTF-8, 0 code page 437) over the settings and
  // the locale, which are the host's and may say nothing of the terminal; -1: theirs;
  // kLinkUtf8UnlessBbsTerminal: the terminal's answers decide, the locale is not asked.
  int utf8 = -1;
  // The link's rate in bits a second as the launcher knows it (a BBS's drop file, an
  // rlogin opening); a slow one gets the text tier. 0: unknown.
  int bitsPerSecond = 0;
  // The caller's terminal type as the launcher heard it before the link began (an
  // rlogin opening), where no input filter tells one: it names the key sequences as a
  // telnet client's type does. Empty: none.
  std::string terminalType;
  // The launcher's choice of how the 256-colour screen is shown (a GraphicsTierName),
  // over the setting and the rate; empty: theirs.
  std::string graphics;
  // From the host's start: the time the session may take in all, and the time it may
  // go without a key (replies of the terminal are no keys).
  LinkLimit timeLimit;
  LinkLimit idleLimit;
  // Whether a signal that ended the program (SIGTERM, SIGHUP, ...) is raised again at
  // the end, for a parent that looks for it; otherwise the process exits with 128 plus
  // its number (a hang-up: kLinkLostStatus), for a launcher that documents statuses.
  bool raiseEndSignal = true;
  // What the program exits with when the link is lost (a hang-up included).
  int lostStatus = kLinkLostStatus;
};

// Writes to a link's descriptor without ever waiting, and without touching the
// descriptor's flags, which belong to whoever handed it over (a BBS keeps the socket
// after the door): a socket is sent to with MSG_DONTWAIT; anything else (a terminal, a
// pipe) through a descriptor of our own, opened non-blocking on the same file; where
// that cannot be opened, only after a poll that says there is room, a little at a
// time. Write and WriteWithin are safe in a signal handler.
class LinkWriter {
 public:
  LinkWriter() = default;
  ~LinkWriter() { Close(); }
  LinkWriter(const LinkWriter&) = delete;
  LinkWriter& operator=(const LinkWriter&) = delete;

  void Open(int fd);
  void Close();
  // Writes what fits now: the bytes written, or -1 with errno (EAGAIN: no room now).
  long Write(const char* data, size_t size);
  // Writes everything within `milliseconds`; false when lost or not done by then.
  bool WriteWithin(const char* data, size_t size, int milliseconds);
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  int own_ = -1;  // our own non-blocking descriptor of the same file, or -1
  bool socket_ = false;
};

// Whether `a` and `b` are the same terminal device (standard error on the screen's
// terminal, say).
bool SameTerminal(int a, int b);

// Reads what is there from a link's descriptor without waiting (MSG_DONTWAIT on a
// socket; elsewhere a read, which a poll has said will not wait).
long ReadLink(int fd, void* buffer, size_t size);

// The bytes on their way out: sent without blocking, as fast as the link takes them.
// The host adds a frame only once the last one is gone, so at most one frame waits here.
class LinkOutput {
 public:
  void Reset(int fd, LinkFilter* filter);
  void Add(const std::string& bytes);
  // Bytes already in the link's own form (the input filter's reply): not filtered.
  void AddUnfiltered(const std::string& bytes);
  // Sends what the link takes now. False when the link is lost (EPIPE, EIO, ...).
  bool Flush();
  // Sends everything, waiting up to `milliseconds` in all; false when lost or not done.
  bool Drain(int milliseconds);
  bool Empty() const { return sent_ == pending_.size(); }
  size_t Waiting() const { return pending_.size() - sent_; }
  uint64_t BytesSent() const { return total_; }
  // What the kernel still holds for the terminal (a tty's or a socket's output queue):
  // sent by us, not yet taken by the other side. 0 where it cannot be told (a pipe).
  size_t KernelQueued() const;
  // Bytes the other side has taken so far.
  uint64_t Delivered() const { return total_ - KernelQueued(); }
  size_t PeakWaiting() const { return peak_; }

 private:
  int fd_ = -1;
  LinkWriter writer_;
  LinkFilter* filter_ = nullptr;
  std::string pending_;
  size_t sent_ = 0;
  uint64_t total_ = 0;
  size_t peak_ = 0;
};
