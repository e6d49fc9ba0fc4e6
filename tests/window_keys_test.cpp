// The window's keyboard: SDL key presses and text to BIOS keystrokes, and the PC's
// typematic repeat.
#include <gtest/gtest.h>

#include "sdl_keys.h"
#include "typematic.h"

namespace {

using Kind = KeyPress::Kind;

// Each case is one SDL key-down with its expected translation. stroke is compared only when kind
// is Stroke, and textScan only when kind is Text.
struct KeyCase {
  const char* what;
  SDL_Keycode sym;
  SDL_Scancode scancode;
  uint16_t mod;
  Kind kind;
  KeyStroke stroke;  // Stroke
  uint8_t textScan;  // Text
};

constexpr uint16_t kNoMod = KMOD_NONE;
constexpr uint16_t kNum = KMOD_NUM;

// Cases are grouped by key family and given as BIOS words with the scan code in the high byte and
// the character in the low byte. For example, Ctrl+Z is 0x2C1A: scan code 0x2C and character 26.
// Alt combinations carry character 0, and keys the US BIOS gives no code to, such as Ctrl+Up or
// F11, expect Kind::None.
const KeyCase kKeyCases[] = {
    // Keys that type come as text; the key-down itself is no keystroke.
    {"a", SDLK_a, SDL_SCANCODE_A, kNoMod, Kind::Text, 0, 0},
    {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, Kind::Text, 0, 0},
    {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, kNoMod, Kind::Text, 0, 0},
    {"e acute key of a French layout", 0xE9, SDL_SCANCODE_2, kNoMod, Kind::Text, 0, 0},
    {"AltGr+q types (@ on a German layout)", SDLK_q, SDL_SCANCODE_Q, KMOD_MODE, Kind::Text, 0, 0},
    // Ctrl+letters are codes 1-26 with the letter's scan code.
    {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, Kind::Stroke, 0x1E01, 0},
    {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, Kind::Stroke, 0x2C1A, 0},
    {"Ctrl+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, Kind::Stroke, 0x2E03, 0},
    {"Ctrl+Q where the US A is (AZERTY)", SDLK_q, SDL_SCANCODE_A, KMOD_LCTRL, Kind::Stroke, 0x1011, 0},
    {"Ctrl on a Cyrillic letter: its US place", 0x444, SDL_SCANCODE_A, KMOD_LCTRL, Kind::Stroke, 0x1E01, 0},
    {"Ctrl+2 is NUL", SDLK_2, SDL_SCANCODE_2, KMOD_LCTRL, Kind::Stroke, 0x0300, 0},
    {"Ctrl+6", SDLK_6, SDL_SCANCODE_6, KMOD_LCTRL, Kind::Stroke, 0x071E, 0},
    {"Ctrl+-", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LCTRL, Kind::Stroke, 0x0C1F, 0},
    {"Ctrl+[", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, KMOD_LCTRL, Kind::Stroke, 0x1A1B, 0},
    {"Ctrl+\\", SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, KMOD_LCTRL, Kind::Stroke, 0x2B1C, 0},
    {"Ctrl+. is nothing", SDLK_PERIOD, SDL_SCANCODE_PERIOD, KMOD_LCTRL, Kind::None, 0, 0},
    {"Ctrl+Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LCTRL, Kind::Stroke, 0x3920, 0},
    // Alt+letters and digits are character 0 and a scan code.
    {"Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, Kind::Stroke, 0x1E00, 0},
    {"Right Alt+X (US)", SDLK_x, SDL_SCANCODE_X, KMOD_RALT, Kind::Stroke, 0x2D00, 0},
    {"Ctrl+Alt+A is Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, Kind::Stroke, 0x1E00, 0},
    {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, Kind::Stroke, 0x7800, 0},
    {"Alt+0", SDLK_0, SDL_SCANCODE_0, KMOD_LALT, Kind::Stroke, 0x8100, 0},
    {"Alt+-", SDLK_MINUS, SDL_SCANCODE_MINUS, KMOD_LALT, Kind::Stroke, 0x8200, 0},
    {"Alt+=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LALT, Kind::Stroke, 0x8300, 0},
    {"Alt+; is nothing", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_LALT, Kind::None, 0, 0},
    {"Alt+Space", SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_LALT, Kind::Stroke, 0x3920, 0},
    // The cursor block.
    {"Up", SDLK_UP, SDL_SCANCODE_UP, kNoMod, Kind::Stroke, 0x4800, 0},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, kNoMod, Kind::Stroke, 0x5000, 0},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, kNoMod, Kind::Stroke, 0x4B00, 0},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, kNoMod, Kind::Stroke, 0x4D00, 0},
    {"Shift+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT, Kind::Stroke, 0x4800, 0},
    {"Ctrl+Left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_LCTRL, Kind::Stroke, 0x7300, 0},
    {"Ctrl+Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LCTRL, Kind::Stroke, 0x7400, 0},
    {"Ctrl+Up is nothing", SDLK_UP, SDL_SCANCODE_UP, KMOD_LCTRL, Kind::None, 0, 0},
    {"Alt+Down is nothing", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_LALT, Kind::None, 0, 0},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, kNoMod, Kind::Stroke, 0x4700, 0},
    {"End", SDLK_END, SDL_SCANCODE_END, kNoMod, Kind::Stroke, 0x4F00, 0},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, kNoMod, Kind::Stroke, 0x4900, 0},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, kNoMod, Kind::Stroke, 0x5100, 0},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, kNoMod, Kind::Stroke, 0x5200, 0},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, kNoMod, Kind::Stroke, 0x5300, 0},
    {"Ctrl+Home", SDLK_HOME, SDL_SCANCODE_HOME, KMOD_LCTRL, Kind::Stroke, 0x7700, 0},
    {"Ctrl+End", SDLK_END, SDL_SCANCODE_END, KMOD_LCTRL, Kind::Stroke, 0x7500, 0},
    {"Ctrl+PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, KMOD_LCTRL, Kind::Stroke, 0x8400, 0},
    {"Ctrl+PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_LCTRL, Kind::Stroke, 0x7600, 0},
    // The keypad: digits with Num Lock, the cursor keys without.
    {"keypad 8, Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, kNum, Kind::Text, 0, 0x48},
    {"keypad 0, Num Lock", SDLK_KP_0, SDL_SCANCODE_KP_0, kNum, Kind::Text, 0, 0x52},
    {"keypad 8 is Up", SDLK_KP_8, SDL_SCANCODE_KP_8, kNoMod, Kind::Stroke, 0x4800, 0},
    {"Shift+keypad 8, Num Lock, is Up", SDLK_KP_8, SDL_SCANCODE_KP_8, kNum | KMOD_LSHIFT, Kind::Stroke, 0x4800, 0},
    {"keypad . is Del", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, kNoMod, Kind::Stroke, 0x5300, 0},
    {"keypad 5 moves nothing", SDLK_KP_5, SDL_SCANCODE_KP_5, kNoMod, Kind::None, 0, 0},
    {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, kNoMod, Kind::Text, 0, 0x35},
    {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kNum, Kind::Text, 0, 0x4E},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kNoMod, Kind::Stroke, 0x1C0D, 0},
    // Function keys, with Shift, Ctrl and Alt.
    {"F1", SDLK_F1, SDL_SCANCODE_F1, kNoMod, Kind::Stroke, 0x3B00, 0},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, kNoMod, Kind::Stroke, 0x4400, 0},
    {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, Kind::Stroke, 0x5400, 0},
    {"Ctrl+F2", SDLK_F2, SDL_SCANCODE_F2, KMOD_LCTRL, Kind::Stroke, 0x5F00, 0},
    {"Alt+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, Kind::Stroke, 0x7100, 0},
    {"F11 is not on the keyboard the BIOS service knows", SDLK_F11, SDL_SCANCODE_F11, kNoMod, Kind::None, 0, 0},
    {"F12 neither", SDLK_F12, SDL_SCANCODE_F12, kNoMod, Kind::None, 0, 0},
    // Enter, Escape, Backspace, Tab.
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kNoMod, Kind::Stroke, 0x1C0D, 0},
    {"Ctrl+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LCTRL, Kind::Stroke, 0x1C0A, 0},
    {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kNoMod, Kind::Stroke, 0x011B, 0},
    {"Shift+Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_LSHIFT, Kind::Stroke, 0x011B, 0},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kNoMod, Kind::Stroke, 0x0E08, 0},
    {"Ctrl+Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL, Kind::Stroke, 0x0E7F, 0},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, kNoMod, Kind::Stroke, 0x0F09, 0},
    {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_RSHIFT, Kind::Stroke, 0x0F00, 0},
    {"Alt+Tab is nothing", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LALT, Kind::None, 0, 0},
    // Break, and the window's own keys.
    {"Ctrl+Pause", SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL, Kind::Break, 0, 0},
    {"Ctrl+Scroll Lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, KMOD_RCTRL, Kind::Break, 0, 0},
    {"Pause alone", SDLK_PAUSE, SDL_SCANCODE_PAUSE, kNoMod, Kind::None, 0, 0},
    {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, Kind::ToggleFullScreen, 0, 0},
    {"Alt+keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, Kind::ToggleFullScreen, 0, 0},
    {"PrintScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, kNoMod, Kind::SaveScreenshot, 0, 0},
    // Keys that are no keystroke at all.
    {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, Kind::None, 0, 0},
    {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, kNoMod, Kind::None, 0, 0},
    {"a media key", SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, kNoMod, Kind::None, 0, 0},
};

// Only the field that the expected kind uses is compared. A None, Break or window-key result may
// therefore carry anything in stroke and textScan.
TEST(WindowKeys, KeyDownTranslatesAsTheUsBiosDoes) {
  for (const KeyCase& c : kKeyCases) {
    KeyPress p = TranslateKeyDown(c.sym, c.scancode, c.mod);
    EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(p.kind)) << c.what;
    if (c.kind == Kind::Stroke) {
      // std::hex prints the received word in hex, so its scan code byte and character byte can be
      // read apart.
      EXPECT_EQ(c.stroke, p.stroke) << c.what << std::hex << " got 0x" << p.stroke;
    }
    if (c.kind == Kind::Text) {
      EXPECT_EQ(c.textScan, p.textScan) << c.what;
    }
  }
}

// One text-input event in UTF-8, paired with the scan code from its key-down. strokes holds one
// expected keystroke per character that survives.
struct TextCase {
  const char* text;
  uint8_t textScan;
  std::vector<KeyStroke> strokes;
};

// ASCII characters get their US key's scan code. Other characters found in code page 437 get scan
// code 0 and their code page byte, even where that byte is below 32. Characters outside the code
// page are dropped on their own without losing their neighbours. A nonzero textScan is used only
// for a single ASCII character: "12" with 0x4F still takes the layout's scan codes, and é with
// 0x48 stays 0x0082.
const TextCase kTextCases[] = {
    {"a", 0, {0x1E61}},
    {"A", 0, {0x1E41}},
    {"!", 0, {0x0221}},
    {"~", 0, {0x297E}},
    {" ", 0, {0x3920}},
    {"\xC3\xA9", 0, {0x0082}},                // é
    {"\xC3\xBC", 0, {0x0081}},                // ü
    {"\xC3\x84", 0, {0x008E}},                // Ä
    {"\xC2\xA3", 0, {0x009C}},                // £
    {"\xC3\x9F", 0, {0x00E1}},                // ß
    {"\xC2\xBD", 0, {0x00AB}},                // ½
    {"\xC2\xA7", 0, {0x0015}},                // § is 21 in the code page, not Ctrl+U
    {"\xC2\xB6", 0, {0x0014}},                // ¶
    {"\xE2\x98\xBA", 0, {0x0001}},            // ☺
    {"\xE2\x8C\x82", 0, {0x007F}},            // ⌂
    {"\xE2\x82\xAC", 0, {}},                  // € is not in the code page: dropped
    {"\xE6\x97\xA5", 0, {}},                  // 日 neither
    {"a\xE2\x82\xAC" "b", 0, {0x1E61, 0x3062}},  // only the missing one goes
    {"8", 0x48, {0x4838}},                    // keypad 8 keeps its own scan code
    {"/", 0x35, {0x352F}},
    {"12", 0x4F, {0x0231, 0x0332}},           // a run is typed by the layout
    {"\xC3\xA9", 0x48, {0x0082}},             // the keypad's scan code is for ASCII only
};

TEST(WindowKeys, TextBecomesCodePage437Keystrokes) {
  for (const TextCase& c : kTextCases) {
    // Whole vectors are compared, so a wrong count, a wrong order or a dropped character all fail.
    // The raw UTF-8 is streamed as the label.
    EXPECT_EQ(c.strokes, TranslateText(c.text, c.textScan)) << c.text;
  }
}

// Typematic: times are given, so nothing here depends on the clock.
TEST(WindowKeys, TypematicRepeatsTheLastKeyAfterTheDelayAtThePcRate) {
  // The Typematic is driven by the explicit times passed in below, starting at t0.
  Typematic t;
  const uint64_t t0 = 1'000'000;
  std::vector<KeyStroke> out;
  // With nothing pressed, no repeat is ever due.
  EXPECT_EQ(UINT64_MAX, t.NextDue());
  // The press gives a key id, the strokes to repeat and the press time. The first repeat is due
  // exactly kDelay later.
  t.Press(30, {0x1E61}, t0);
  EXPECT_EQ(t0 + Typematic::kDelay, t.NextDue());
  // One tick early nothing comes out, and at the due time exactly one stroke does, so the due time
  // itself counts.
  t.Due(t0 + Typematic::kDelay - 1, &out);
  EXPECT_TRUE(out.empty());
  t.Due(t0 + Typematic::kDelay, &out);
  EXPECT_EQ(std::vector<KeyStroke>{0x1E61}, out);
  // 10.9 a second: ten repeats in a little under a second after the first.
  out.clear();
  t.Due(t0 + Typematic::kDelay + 10 * Typematic::kPeriod, &out);
  EXPECT_EQ(10u, out.size());
  // The rate is checked in real time: one million microseconds divided by the period's length in
  // microseconds is about 10.9. The delay is 500,000 microseconds.
  EXPECT_NEAR(10.9, 1e6 / static_cast<double>(timing::MicrosecondsFromTicks(Typematic::kPeriod)), 0.01);
  EXPECT_EQ(500'000u, timing::MicrosecondsFromTicks(Typematic::kDelay));

  // Another key takes over; releasing the first no longer stops anything.
  out.clear();
  // Pressing id 48 replaces id 30 as the repeating key, and its delay restarts from t1.
  // Release(30) afterwards leaves 48 repeating.
  uint64_t t1 = t0 + 5'000'000;
  t.Press(48, {0x3062}, t1);
  t.Release(30);
  t.Due(t1 + Typematic::kDelay, &out);
  EXPECT_EQ(std::vector<KeyStroke>{0x3062}, out);
  // Releasing the key that repeats stops the repeats. Ten delays later nothing has come out and
  // NextDue is UINT64_MAX again.
  t.Release(48);
  out.clear();
  t.Due(t1 + 10 * Typematic::kDelay, &out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(UINT64_MAX, t.NextDue());
}

TEST(WindowKeys, TypematicTakesTextThatArrivesAfterTheKeyAndCapsAStall) {
  Typematic t;
  std::vector<KeyStroke> out;
  // The key-down arrives before its text, so the press has no strokes yet and nothing is
  // scheduled.
  t.Press(8, {}, 0);
  EXPECT_EQ(UINT64_MAX, t.NextDue());  // nothing to repeat until the text came
  t.SetStrokes(9, {0x1234});           // text of some other key: not this one's
  EXPECT_EQ(UINT64_MAX, t.NextDue());
  // Once the pressed id gets its strokes, the first repeat is kDelay after the original press time
  // 0, not after this call.
  t.SetStrokes(8, {0x0082});
  EXPECT_EQ(Typematic::kDelay, t.NextDue());
  // A minute without a look: no more than a full buffer's worth comes at once, and
  // the next repeat is in the future again.
  uint64_t later = timing::TicksFromMicroseconds(60'000'000);
  t.Due(later, &out);
  // The cap is kKeyBufferSlots strokes rather than the hundreds a minute at 10.9 a second would
  // give. After it, NextDue falls within one period after later, so the schedule resumes from now
  // instead of catching up.
  EXPECT_EQ(static_cast<size_t>(kKeyBufferSlots), out.size());
  EXPECT_GT(t.NextDue(), later);
  EXPECT_LE(t.NextDue(), later + Typematic::kPeriod);
  // Stop ends repeating whatever key is held, with no id needed.
  t.Stop();
  EXPECT_EQ(UINT64_MAX, t.NextDue());
}

}  // namespace
