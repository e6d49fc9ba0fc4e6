// A user's terminal screen, as libvterm parses what a program sends, for the tests that
// play the user on the other end of a link (a pseudo-terminal, a telnet socket). The link
// itself is the subclass's: it reads the program's bytes (Pump) and hands the screen
// what it would show. Waiting is by content (until the screen shows what is asked, with a
// generous overall time-out), never by sleeping a fixed time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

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

class TerminalScreen {
 public:
  TerminalScreen(int columns, int rows);
  virtual ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Reads what the link has (waiting up to `timeoutMs`); false when its output has ended.
  virtual bool Pump(int timeoutMs) = 0;

  // Reads the program's output until `done` holds; false on the time-out or when the
  // program's output ended first.
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 90000);
  // Until a row (1-based) contains `text`.
  bool WaitForText(int row, const std::string& text, int timeoutMs = 90000);
  // Until any row contains `text`.
  bool WaitForTextAnywhere(const std::string& text, int timeoutMs = 90000);

  ScreenCell Cell(int column, int row) const;  // 1-based
  std::string RowText(int row) const;          // UTF-8
  int CursorColumn() const;                    // 1-based
  int CursorRow() const;
  bool CursorVisible() const { return cursorVisible_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }

  // Every byte the link brought, as it came.
  const std::string& raw() const { return raw_; }
  // Bytes received since the last call.
  std::string TakeNew();

 protected:
  // Shows bytes (UTF-8 text and escape sequences) as the terminal would.
  void Show(const char* bytes, size_t size);
  // Where the terminal's answers to queries (device attributes, cursor position) go;
  // unset, nothing answers.
  void AnswerTo(std::function<void(const char*, size_t)> send);
  void SetSize(int columns, int rows);

  std::string raw_;
  bool ended_ = false;

 private:
  static int OnTermProp(int prop, void* val, void* user);
  static void OnOutput(const char* s, size_t len, void* user);
  int columns_, rows_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  size_t taken_ = 0;
  std::function<void(const char*, size_t)> answer_;
};
