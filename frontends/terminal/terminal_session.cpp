#include "terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "caller_limits.h"

namespace terminal_session {
namespace {

// Everything the restore needs, in plain storage a signal handler may read.
struct State {
  bool active = false;
  int inputFd = -1;
  int outputFd = -1;
  bool haveTermios = false;
  termios savedTermios{};
  int termiosFd = -1;
  int heldStderr = -1;   // where fd 2 goes meanwhile
  int savedStderr = -1;  // the real standard error
  int wakeRead = -1, wakeWrite = -1;
};
State state;
// The restore's bytes go out through this, with a deadline: never blocked on a far end
// that stopped reading.
LinkWriter restoreWriter;
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t resized = 0;
std::atomic<bool> restored{false};

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Colours back to the terminal's own, the cursor shown.
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?25h";

void Wake() {
  if (state.wakeWrite >= 0) {
    char b = 1;
    ssize_t n = ::write(state.wakeWrite, &b, 1);
    (void)n;
  }
}

void OnEndSignal(int sig) {
  int saved = errno;
  if (endSignal == 0) endSignal = sig;
  Wake();
  errno = saved;
}

void OnResize(int) {
  int saved = errno;
  resized = 1;
  Wake();
  errno = saved;
}

void OnCrash(int sig) {
  Restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void AtProcessExit() { Restore(); }

// Standard error is held back while the screen is drawn on the terminal it points at.
void HoldStderr(int outputFd) {
  if (!SameTerminal(2, outputFd)) return;
  int hold = memfd_create("morva-stderr", MFD_CLOEXEC);
  if (hold < 0) return;
  int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved < 0 || dup2(hold, 2) < 0) {
    if (saved >= 0) close(saved);
    close(hold);
    return;
  }
  state.heldStderr = hold;
  state.savedStderr = saved;
}

void ReleaseStderr() {
  if (state.savedStderr < 0) return;
  dup2(state.savedStderr, 2);
  char buf[4096];
  off_t at = 0;
  for (;;) {
    ssize_t n = pread(state.heldStderr, buf, sizeof buf, at);
    if (n <= 0) break;
    // The same terminal as the screen's (HoldStderr): within a deadline as well.
    if (!restoreWriter.WriteWithin(buf, static_cast<size_t>(n), caller_limits::kRestoreMilliseconds)) break;
    at += n;
  }
  close(state.savedStderr);
  close(state.heldStderr);
  state.savedStderr = state.heldStderr = -1;
}

}  // namespace

bool Begin(const TerminalLink& link, std::string* error) {
  state = State{};
  restored = false;
  endSignal = 0;
  resized = 0;
  state.inputFd = link.inputFd;
  state.outputFd = link.outputFd;
  if (link.tty && isatty(link.inputFd)) {
    if (tcgetattr(link.inputFd, &state.savedTermios) != 0) {
      *error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
      return false;
    }
    termios raw = state.savedTermios;
    // Raw: every byte as it comes, no echo, no signals from keys (Ctrl+C is Ctrl+Break
    // for the program), no translation of CR or of output.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Keys typed ahead stay. At once, not once what was written has gone out: a
    // terminal that does not read would hold that for ever.
    if (tcsetattr(link.inputFd, TCSANOW, &raw) != 0) {
      *error = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
      return false;
    }
    state.haveTermios = true;
    state.termiosFd = link.inputFd;
  }
  // The descriptors' own flags are left as they are (they are shared with whoever
  // started us): writes go through a LinkWriter, reads follow a poll.
  restoreWriter.Open(link.outputFd);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    state.wakeRead = pipeFds[0];
    state.wakeWrite = pipeFds[1];
  }
  HoldStderr(link.outputFd);
  state.active = true;

  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnEndSignal;
  for (int sig : kEndSignals) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = OnCrash;
  sa.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int sig : kCrashSignals) sigaction(sig, &sa, nullptr);
  // A write to a closed link fails with EPIPE instead of ending the process unrestored.
  signal(SIGPIPE, SIG_IGN);
  static bool atexitSet = false;
  if (!atexitSet) {
    std::atexit(AtProcessExit);
    atexitSet = true;
  }
  return true;
}

void Restore() {
  if (!state.active || restored.exchange(true)) return;
  restoreWriter.WriteWithin(kRestoreBytes, sizeof kRestoreBytes - 1, caller_limits::kRestoreMilliseconds);
  if (state.haveTermios) tcsetattr(state.termiosFd, TCSANOW, &state.savedTermios);
  ReleaseStderr();
  restoreWriter.Close();
  // The handlers of the end signals go back to the defaults; SIGWINCH is harmless.
  for (int sig : kEndSignals) signal(sig, SIG_DFL);
  for (int sig : kCrashSignals) signal(sig, SIG_DFL);
  if (state.wakeRead >= 0) close(state.wakeRead);
  if (state.wakeWrite >= 0) close(state.wakeWrite);
  state.wakeRead = state.wakeWrite = -1;
  state.active = false;
}

int EndSignal() { return endSignal; }

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

int WakeFd() { return state.wakeRead; }

void DrainWake() {
  char buf[64];
  while (state.wakeRead >= 0 && ::read(state.wakeRead, buf, sizeof buf) > 0) {
  }
}

}  // namespace terminal_session
