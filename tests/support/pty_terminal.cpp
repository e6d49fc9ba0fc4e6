/*
 * Runs a program on a pseudo-terminal and feeds its output into the TerminalScreen base. Start
 * opens the pair, records the initial modes and the terminal's file flags, forks the child onto
 * the slave side and makes the master non-blocking. Pump reads what the program wrote, Send writes
 * input and pumps while the buffer is full, and the Wait methods reap the child. An EIO read on
 * the master marks the program as ended, and the destructor kills and reaps a child still running.
 */
#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "child_exec.h"

namespace {

// Loops until every byte is written; an error, including EAGAIN on the non-blocking master, or a
// zero-length write drops the rest silently.
void WriteAll(int fd, const char* s, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, s, len);
    if (n <= 0) return;
    s += n;
    len -= static_cast<size_t>(n);
  }
}

}  // namespace

PtyTerminal::PtyTerminal(int columns, int rows, bool answerQueries) : TerminalScreen(columns, rows) {
  if (answerQueries) AnswerQueries();
}

PtyTerminal::~PtyTerminal() {
  // A child still running is killed and reaped so that no process outlives the test.
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

bool PtyTerminal::Start(const std::string& binary, const std::vector<std::string>& args, const std::string& workdir,
                        const std::map<std::string, std::string>& env) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns());
  ws.ws_row = static_cast<unsigned short>(rows());
  // The modes are read before the program exists: it may set its own at once.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return false;
  // initialModes_ is what ModesChangedSinceStart compares against, so it is taken before the fork.
  tcgetattr(master_, &initialModes_);
  slaveFlagsAtStart_ = fcntl(slave, F_GETFL);
  pid_ = fork();
  if (pid_ < 0) {
    close(slave);
    return false;
  }
  if (pid_ == 0) {
    close(master_);
    // login_tty makes the slave the child's controlling terminal and its stdin, stdout and stderr.
    if (login_tty(slave) != 0) _exit(126);
    if (chdir(workdir.c_str()) != 0) _exit(126);
    setenv("MORVA_VIDEO", "terminal", 1);
    setenv("TERM", "xterm-256color", 1);
    SetTestTerminalEnvironment();
    ExecChild(binary, args, env);
  }
  // With keepTerminal_ this side also holds a slave descriptor, so terminalFlags can read the
  // flags the program left; while it is held, a master read does not fail with EIO when the
  // program exits, so the end is found through waitpid instead.
  if (keepTerminal_) {
    slave_ = slave;
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
  } else {
    close(slave);
  }
  // Only this side holds the terminal: a program started later must not keep it open.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so Pump can drain everything available and Send can notice a full buffer.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

termios PtyTerminal::Modes() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

std::string PtyTerminal::ModesChangedSinceStart() const {
  const termios now = Modes();
  std::string out;
  // Each differing flag word adds "name 0xOLD now 0xNEW; ", so an empty result means no mode
  // changed.
  auto check = [&](const char* name, tcflag_t before, tcflag_t after) {
    if (before == after) return;
    char line[80];
    std::snprintf(line, sizeof line, "%s 0x%x now 0x%x; ", name, static_cast<unsigned>(before),
                  static_cast<unsigned>(after));
    out += line;
  };
  check("c_iflag", initialModes_.c_iflag, now.c_iflag);
  check("c_oflag", initialModes_.c_oflag, now.c_oflag);
  check("c_lflag", initialModes_.c_lflag, now.c_lflag);
  check("c_cflag", initialModes_.c_cflag, now.c_cflag);
  return out;
}

void PtyTerminal::Send(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      Pump(10);  // the program reads as it draws: keep taking its output
    } else {
      // Any other error, or a zero-length write, drops the rest of the bytes.
      return;
    }
  }
}

bool PtyTerminal::Pump(int timeoutMs) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  // Nothing to read within the timeout is not an end: the result stays true unless EIO was already
  // seen.
  if (::poll(&p, 1, timeoutMs) <= 0) return !ended_;
  char buf[65536];
  for (;;) {
    // With readLimit_ set, one chunk of at most that many bytes is read per call, followed by a
    // pause of pauseMs_; unset, everything available is read.
    size_t want = readLimit_ ? std::min(readLimit_, sizeof buf) : sizeof buf;
    ssize_t n = ::read(master_, buf, want);
    if (n > 0) {
      raw_.append(buf, static_cast<size_t>(n));
      // raw_ keeps the bytes exactly as received, while Show feeds them to the screen model.
      Show(buf, static_cast<size_t>(n));
      if (readLimit_) {
        ::poll(nullptr, 0, pauseMs_);
        return true;
      }
      continue;
    }
    if (n < 0 && errno == EAGAIN) return true;
    if (n < 0 && errno == EINTR) continue;
    // EIO: every slave descriptor is closed; the program has ended.
    ended_ = true;
    return false;
  }
}

// Reads output until the program ends or the deadline passes, then polls waitpid every 20 ms;
// returns -1 on timeout, otherwise the exit status or 128 plus the signal.
int PtyTerminal::WaitExit(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ended_ && master_ >= 0 && std::chrono::steady_clock::now() < deadline) Pump(50);
  for (;;) {
    int wstatus = 0;
    pid_t r = waitpid(pid_, &wstatus, WNOHANG);
    if (r == pid_) {
      status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
      ended_ = true;
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    if (master_ >= 0) Pump(20);
    else ::poll(nullptr, 0, 20);
  }
}

// Live flags while the slave descriptor is held, else the ones WaitExitWithoutReading saved at
// exit.
int PtyTerminal::terminalFlags() const { return slave_ >= 0 ? fcntl(slave_, F_GETFL) : slaveFlagsAtExit_; }

// Reaps the child without reading the master, so the program's output stays unread; a kept slave
// descriptor is closed once its flags are saved.
int PtyTerminal::WaitExitWithoutReading(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wstatus = 0;
    if (waitpid(pid_, &wstatus, WNOHANG) == pid_) {
      status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
      ended_ = true;
      if (slave_ >= 0) {
        slaveFlagsAtExit_ = fcntl(slave_, F_GETFL);
        close(slave_);
        slave_ = -1;
      }
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    ::poll(nullptr, 0, 20);
  }
}

void PtyTerminal::AnswerQueries() {
  // Replies are written straight to the master, so the program receives them as terminal input.
  AnswerTo([this](const char* s, size_t len) { WriteAll(master_, s, len); });
}

void PtyTerminal::Resize(int columns, int rows) {
  SetSize(columns, rows);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  // Setting the size on the master makes the kernel send SIGWINCH to the terminal's foreground
  // process group.
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyTerminal::Hangup() {
  // Closing the master hangs up the terminal for the program; Pump returns false from then on.
  if (master_ >= 0) close(master_);
  master_ = -1;
}
