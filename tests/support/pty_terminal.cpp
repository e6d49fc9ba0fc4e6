#include "pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

void Output(const char* s, size_t len, void* user) {
  int fd = *static_cast<int*>(user);
  while (len > 0) {
    ssize_t n = ::write(fd, s, len);
    if (n <= 0) return;
    s += n;
    len -= static_cast<size_t>(n);
  }
}

std::string Utf8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return s;
}

}  // namespace

PtyTerminal::PtyTerminal(int columns, int rows, bool answerQueries) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
    return OnTermProp(static_cast<int>(prop), val, user);
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  if (answerQueries) vterm_output_set_callback(vt_, Output, &master_);
}

PtyTerminal::~PtyTerminal() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

int PtyTerminal::OnTermProp(int prop, void* val, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = static_cast<VTermValue*>(val)->boolean != 0;
  return 1;
}

bool PtyTerminal::Start(const std::string& binary, const std::vector<std::string>& args, const std::string& workdir,
                        const std::map<std::string, std::string>& env) {
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns_);
  ws.ws_row = static_cast<unsigned short>(rows_);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    if (chdir(workdir.c_str()) != 0) _exit(126);
    setenv("MORVA_VIDEO", "terminal", 1);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("COLORTERM");
    unsetenv("DISPLAY");
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  tcgetattr(master_, &initialModes_);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

termios PtyTerminal::Modes() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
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
      return;
    }
  }
}

bool PtyTerminal::Pump(int timeoutMs) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, timeoutMs) <= 0) return !ended_;
  char buf[65536];
  for (;;) {
    size_t want = readLimit_ ? std::min(readLimit_, sizeof buf) : sizeof buf;
    ssize_t n = ::read(master_, buf, want);
    if (n > 0) {
      raw_.append(buf, static_cast<size_t>(n));
      // libvterm 0.1.4 goes wrong on a run of text split between two writes: ending a
      // row at the bottom right across the split, it scrolls where a terminal waits to
      // wrap. So a read is given to it in one piece up to its last escape sequence,
      // and the text after that a byte at a time, as if each came in a read of its own.
      size_t whole = static_cast<size_t>(n);
      while (whole > 0 && buf[whole - 1] != '\x1b') --whole;
      if (whole > 0) --whole;
      vterm_input_write(vt_, buf, whole);
      for (size_t i = whole; i < static_cast<size_t>(n); ++i) vterm_input_write(vt_, buf + i, 1);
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

bool PtyTerminal::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!Pump(50) && ended_) return done();
  }
}

bool PtyTerminal::WaitForText(int row, const std::string& text, int timeoutMs) {
  return WaitFor([&] { return RowText(row).find(text) != std::string::npos; }, timeoutMs);
}

bool PtyTerminal::WaitForTextAnywhere(const std::string& text, int timeoutMs) {
  return WaitFor(
      [&] {
        for (int row = 1; row <= rows_; ++row)
          if (RowText(row).find(text) != std::string::npos) return true;
        return false;
      },
      timeoutMs);
}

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

void PtyTerminal::AnswerQueries() { vterm_output_set_callback(vt_, Output, &master_); }

void PtyTerminal::Resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vt_, rows, columns);
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(columns);
  ws.ws_row = static_cast<unsigned short>(rows);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtyTerminal::Hangup() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

ScreenCell PtyTerminal::Cell(int column, int row) const {
  VTermScreenCell c{};
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(screen_, pos, &c);
  ScreenCell out;
  out.codePoint = c.chars[0] ? c.chars[0] : ' ';
  out.blink = c.attrs.blink != 0;
  out.bold = c.attrs.bold != 0;
  VTermColor fg = c.fg, bg = c.bg;
  out.fgDefault = VTERM_COLOR_IS_DEFAULT_FG(&fg);
  out.bgDefault = VTERM_COLOR_IS_DEFAULT_BG(&bg);
  if (VTERM_COLOR_IS_INDEXED(&fg)) out.fgIndex = fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&bg)) out.bgIndex = bg.indexed.idx;
  vterm_screen_convert_color_to_rgb(screen_, &fg);
  vterm_screen_convert_color_to_rgb(screen_, &bg);
  out.fg = static_cast<uint32_t>(fg.rgb.red) << 16 | static_cast<uint32_t>(fg.rgb.green) << 8 | fg.rgb.blue;
  out.bg = static_cast<uint32_t>(bg.rgb.red) << 16 | static_cast<uint32_t>(bg.rgb.green) << 8 | bg.rgb.blue;
  return out;
}

std::string PtyTerminal::RowText(int row) const {
  std::string s;
  for (int c = 1; c <= columns_; ++c) s += Utf8(Cell(c, row).codePoint);
  return s;
}

int PtyTerminal::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int PtyTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string PtyTerminal::TakeNew() {
  std::string s = raw_.substr(taken_);
  taken_ = raw_.size();
  return s;
}
