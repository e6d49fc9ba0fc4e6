/*
 * Wraps one libvterm instance. The subclass feeds the bytes it receives through Show, libvterm
 * keeps the screen's state, and Cell, RowText and the cursor getters query that state. WaitFor and
 * its variants drive the subclass's Pump until a condition on the screen holds or the deadline
 * passes.
 */
#include "terminal_screen.h"

#include <vterm.h>

#include <chrono>
#include <utility>

namespace {

// Encodes a code point up to 0xFFFF as UTF-8 in one to three bytes; for example, U+00E9 gives C3
// A9.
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

TerminalScreen::TerminalScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
  // The callback table is static and shared by every screen; each instance passes its own `this`
  // as user data, so one table serves them all.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = [](VTermProp prop, VTermValue* val, void* user) {
    return OnTermProp(static_cast<int>(prop), val, user);
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
}

TerminalScreen::~TerminalScreen() { vterm_free(vt_); }

int TerminalScreen::OnTermProp(int prop, void* val, void* user) {
  auto* self = static_cast<TerminalScreen*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = static_cast<VTermValue*>(val)->boolean != 0;
  // Only cursor visibility is tracked; returning 1 tells libvterm the property was handled.
  return 1;
}

void TerminalScreen::OnOutput(const char* s, size_t len, void* user) {
  auto* self = static_cast<TerminalScreen*>(user);
  // With no answer function set, as after AnswerTo(nullptr), libvterm's replies to queries are
  // dropped.
  if (self->answer_) self->answer_(s, len);
}

void TerminalScreen::AnswerTo(std::function<void(const char*, size_t)> send) {
  answer_ = std::move(send);
  vterm_output_set_callback(vt_, OnOutput, this);
}

void TerminalScreen::Show(const char* bytes, size_t size) {
  // libvterm 0.1.4 goes wrong on a run of text split between two writes: ending a row at
  // the bottom right across the split, it scrolls where a terminal waits to wrap. So the
  // bytes are given to it in one piece up to their last escape sequence, and the text
  // after that a byte at a time, as if each came in a read of its own.
  size_t whole = size;
  while (whole > 0 && bytes[whole - 1] != '\x1b') --whole;
  // Stepping back over the ESC sends the last escape sequence byte by byte too: "ab\x1b[Hcd"
  // writes "ab" in one piece and the other five bytes one at a time. With no ESC at all, every
  // byte goes singly.
  if (whole > 0) --whole;
  vterm_input_write(vt_, bytes, whole);
  for (size_t i = whole; i < size; ++i) vterm_input_write(vt_, bytes + i, 1);
}

void TerminalScreen::SetSize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  // columns_ and rows_ follow the new size, so RowText and WaitForTextAnywhere cover the whole new
  // area.
  vterm_set_size(vt_, rows, columns);
}

bool TerminalScreen::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The condition is checked before each Pump, so one that already holds returns at once; once
    // the link has ended, it is checked one last time against what arrived last.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    if (!Pump(50) && ended_) return done();
  }
}

bool TerminalScreen::WaitForText(int row, const std::string& text, int timeoutMs) {
  return WaitFor([&] { return RowText(row).find(text) != std::string::npos; }, timeoutMs);
}

bool TerminalScreen::WaitForTextAnywhere(const std::string& text, int timeoutMs) {
  return WaitFor(
      [&] {
        for (int row = 1; row <= rows_; ++row)
          if (RowText(row).find(text) != std::string::npos) return true;
        return false;
      },
      timeoutMs);
}

ScreenCell TerminalScreen::Cell(int column, int row) const {
  VTermScreenCell c{};
  VTermPos pos{row - 1, column - 1};
  // Converts the 1-based position to libvterm's 0-based one; the palette index is read before the
  // RGB conversion overwrites the colours in place.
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

std::string TerminalScreen::RowText(int row) const {
  std::string s;
  // Every column is included, trailing spaces too, so find searches the row's full width.
  for (int c = 1; c <= columns_; ++c) s += Utf8(Cell(c, row).codePoint);
  return s;
}

int TerminalScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int TerminalScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string TerminalScreen::TakeNew() {
  // Returns raw_ from where the last call stopped; the first call returns everything.
  std::string s = raw_.substr(taken_);
  taken_ = raw_.size();
  return s;
}
