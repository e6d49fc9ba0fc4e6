// A program run in a pseudo-terminal whose output a libvterm screen parses, as a user's
// terminal would: for the terminal frontend's end-to-end tests. Waiting is by content
// (until the screen shows what is asked, with a generous overall time-out), never by
// sleeping a fixed time.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

struct ScreenCell {
  uint32_t codePoint = ' ';  // 0 (an empty cell) reads as a space
  uint32_t fg = 0, bg = 0;   // 0xRRGGBB as the terminal resolves them
  bool fgDefault = false, bgDefault = false;
  bool blink = false;
  bool bold = false;
  int fgIndex = -1, bgIndex = -1;  // the palette index when the colour was given as one
};

class PtyTerminal {
 public:
  // `answerQueries`: libvterm answers the terminal queries (the device attributes) as
  // a terminal does; off, nothing answers unless the test writes a reply.
  PtyTerminal(int columns, int rows, bool answerQueries = true);
  ~PtyTerminal();

  // Starts `binary args...` in `workdir` with the environment's variables plus `env`
  // (MORVA_VIDEO=terminal and TERM are set by default). False when it cannot start.
  bool Start(const std::string& binary, const std::vector<std::string>& args, const std::string& workdir,
             const std::map<std::string, std::string>& env = {});
  // What the pty's termios were before the program started.
  const termios& initialModes() const { return initialModes_; }
  // The pty's termios now.
  termios Modes() const;

  void Send(const std::string& bytes);
  // Reads the program's output until `done` holds; false on the time-out or when the
  // program's output ended first.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 90000);
  // Until a row (1-based) contains `text`.
  bool WaitForText(int row, const std::string& text, int timeoutMs = 90000);
  // Until any row contains `text`.
  bool WaitForTextAnywhere(const std::string& text, int timeoutMs = 90000);
  // Reads to the end of the output and reaps the program: its exit status, or 128 +
  // the signal that ended it. -1 on the time-out.
  int WaitExit(int timeoutMs = 90000);
  // From now on libvterm answers the queries.
  void AnswerQueries();
  // Closes the master side (the terminal goes away).
  void Hangup();
  // The terminal takes a new size (the program is sent SIGWINCH).
  void Resize(int columns, int rows);
  pid_t pid() const { return pid_; }

  ScreenCell Cell(int column, int row) const;  // 1-based
  std::string RowText(int row) const;          // UTF-8
  int CursorColumn() const;                    // 1-based
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  const std::string& raw() const { return raw_; }
  // Bytes received since the last call.
  std::string TakeNew();
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Reads what is there (waiting up to `timeoutMs`); false when the output has ended.
  bool Pump(int timeoutMs);
  // A slow terminal: each read takes at most `bytes` (0: no limit), and after a read the
  // terminal waits `pauseMs` before the next.
  void Throttle(size_t bytes, int pauseMs) {
    readLimit_ = bytes;
    pauseMs_ = pauseMs;
  }

 private:
  static int OnTermProp(int prop, void* val, void* user);
  int columns_, rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = -1;
  bool cursorVisible_ = true;
  std::string raw_;
  size_t readLimit_ = 0;
  int pauseMs_ = 0;
  size_t taken_ = 0;
  termios initialModes_{};
};
