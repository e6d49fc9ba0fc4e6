// The PC keyboard's rules that every frontend uses: keys by place to BIOS keystrokes,
// typed text to code page 437 keystrokes, and the PC's typematic repeat.
#include <gtest/gtest.h>

#include "display_timing.h"
#include "pc_keys.h"
#include "typematic.h"

namespace {

using Kind = KeyPress::Kind;

struct KeyCase {
  const char* what;
  PcKey key;
  PcModifiers mods;
  uint32_t label;  // what the key types on the user's layout
  Kind kind;
  KeyStroke stroke;  // Stroke
  uint8_t textScan;  // Text
};

constexpr PcModifiers kNoMod{};
constexpr PcModifiers kShift{.shift = true};
constexpr PcModifiers kCtrl{.ctrl = true};
constexpr PcModifiers kAlt{.alt = true};
constexpr PcModifiers kNum{.numLock = true};

const KeyCase kKeyCases[] = {
    // Keys that type come as text; the key-down itself is no keystroke.
    {"a", PcKey::A, kNoMod, 'a', Kind::Text, 0, 0},
    {"Shift+a", PcKey::A, kShift, 'a', Kind::Text, 0, 0},
    {"space", PcKey::Space, kNoMod, ' ', Kind::Text, 0, 0},
    {"e acute key of a French layout", PcKey::Digit2, kNoMod, 0xE9, Kind::Text, 0, 0},
    {"the 102nd key types its label", PcKey::IntlBackslash, kNoMod, '<', Kind::Text, 0, 0},
    {"a key with no label types nothing", PcKey::Other, kNoMod, 0, Kind::None, 0, 0},
    // Ctrl+letters are codes 1-26 with the letter's scan code.
    {"Ctrl+A", PcKey::A, kCtrl, 'a', Kind::Stroke, 0x1E01, 0},
    {"Ctrl+Z", PcKey::Z, kCtrl, 'z', Kind::Stroke, 0x2C1A, 0},
    {"Ctrl+Shift+C", PcKey::C, {.shift = true, .ctrl = true}, 'c', Kind::Stroke, 0x2E03, 0},
    {"Ctrl+Q where the US A is (AZERTY)", PcKey::A, kCtrl, 'q', Kind::Stroke, 0x1011, 0},
    {"Ctrl on a Cyrillic letter: its US place", PcKey::A, kCtrl, 0x444, Kind::Stroke, 0x1E01, 0},
    {"Ctrl on a letter of unknown label: its US place", PcKey::M, kCtrl, 0, Kind::Stroke, 0x320D, 0},
    {"Ctrl+2 is NUL", PcKey::Digit2, kCtrl, '2', Kind::Stroke, 0x0300, 0},
    {"Ctrl+6", PcKey::Digit6, kCtrl, '6', Kind::Stroke, 0x071E, 0},
    {"Ctrl+-", PcKey::Minus, kCtrl, '-', Kind::Stroke, 0x0C1F, 0},
    {"Ctrl+[", PcKey::LeftBracket, kCtrl, '[', Kind::Stroke, 0x1A1B, 0},
    {"Ctrl+]", PcKey::RightBracket, kCtrl, ']', Kind::Stroke, 0x1B1D, 0},
    {"Ctrl+\\", PcKey::Backslash, kCtrl, '\\', Kind::Stroke, 0x2B1C, 0},
    {"Ctrl+. is nothing", PcKey::Period, kCtrl, '.', Kind::None, 0, 0},
    {"Ctrl+Space", PcKey::Space, kCtrl, ' ', Kind::Stroke, 0x3920, 0},
    // Alt+letters and digits are character 0 and a scan code.
    {"Alt+A", PcKey::A, kAlt, 'a', Kind::Stroke, 0x1E00, 0},
    {"Alt+X", PcKey::X, kAlt, 'x', Kind::Stroke, 0x2D00, 0},
    {"Ctrl+Alt+A is Alt+A", PcKey::A, {.ctrl = true, .alt = true}, 'a', Kind::Stroke, 0x1E00, 0},
    {"Alt+1", PcKey::Digit1, kAlt, '1', Kind::Stroke, 0x7800, 0},
    {"Alt+0", PcKey::Digit0, kAlt, '0', Kind::Stroke, 0x8100, 0},
    {"Alt+-", PcKey::Minus, kAlt, '-', Kind::Stroke, 0x8200, 0},
    {"Alt+=", PcKey::Equals, kAlt, '=', Kind::Stroke, 0x8300, 0},
    {"Alt+; is nothing", PcKey::Semicolon, kAlt, ';', Kind::None, 0, 0},
    {"Alt+Space", PcKey::Space, kAlt, ' ', Kind::Stroke, 0x3920, 0},
    // The cursor block.
    {"Up", PcKey::Up, kNoMod, 0, Kind::Stroke, 0x4800, 0},
    {"Down", PcKey::Down, kNoMod, 0, Kind::Stroke, 0x5000, 0},
    {"Left", PcKey::Left, kNoMod, 0, Kind::Stroke, 0x4B00, 0},
    {"Right", PcKey::Right, kNoMod, 0, Kind::Stroke, 0x4D00, 0},
    {"Shift+Up", PcKey::Up, kShift, 0, Kind::Stroke, 0x4800, 0},
    {"Ctrl+Left", PcKey::Left, kCtrl, 0, Kind::Stroke, 0x7300, 0},
    {"Ctrl+Right", PcKey::Right, kCtrl, 0, Kind::Stroke, 0x7400, 0},
    {"Ctrl+Up is nothing", PcKey::Up, kCtrl, 0, Kind::None, 0, 0},
    {"Alt+Down is nothing", PcKey::Down, kAlt, 0, Kind::None, 0, 0},
    {"Home", PcKey::Home, kNoMod, 0, Kind::Stroke, 0x4700, 0},
    {"End", PcKey::End, kNoMod, 0, Kind::Stroke, 0x4F00, 0},
    {"PgUp", PcKey::PageUp, kNoMod, 0, Kind::Stroke, 0x4900, 0},
    {"PgDn", PcKey::PageDown, kNoMod, 0, Kind::Stroke, 0x5100, 0},
    {"Ins", PcKey::Insert, kNoMod, 0, Kind::Stroke, 0x5200, 0},
    {"Del", PcKey::Delete, kNoMod, 0x7F, Kind::Stroke, 0x5300, 0},
    {"Ctrl+Home", PcKey::Home, kCtrl, 0, Kind::Stroke, 0x7700, 0},
    {"Ctrl+End", PcKey::End, kCtrl, 0, Kind::Stroke, 0x7500, 0},
    {"Ctrl+PgUp", PcKey::PageUp, kCtrl, 0, Kind::Stroke, 0x8400, 0},
    {"Ctrl+PgDn", PcKey::PageDown, kCtrl, 0, Kind::Stroke, 0x7600, 0},
    // The keypad: digits with Num Lock, the cursor keys without.
    {"keypad 8, Num Lock", PcKey::Kp8, kNum, '8', Kind::Text, 0, 0x48},
    {"keypad 0, Num Lock", PcKey::Kp0, kNum, '0', Kind::Text, 0, 0x52},
    {"keypad 8 is Up", PcKey::Kp8, kNoMod, 0, Kind::Stroke, 0x4800, 0},
    {"Shift+keypad 8, Num Lock, is Up", PcKey::Kp8, {.shift = true, .numLock = true}, '8', Kind::Stroke, 0x4800, 0},
    {"Ctrl+keypad 4 is Ctrl+Left", PcKey::Kp4, kCtrl, 0, Kind::Stroke, 0x7300, 0},
    {"keypad . is Del", PcKey::KpPeriod, kNoMod, 0, Kind::Stroke, 0x5300, 0},
    {"keypad 5 moves nothing", PcKey::Kp5, kNoMod, 0, Kind::None, 0, 0},
    {"keypad /", PcKey::KpDivide, kNoMod, '/', Kind::Text, 0, 0x35},
    {"keypad *", PcKey::KpMultiply, kNoMod, '*', Kind::Text, 0, 0x37},
    {"keypad -", PcKey::KpMinus, kNoMod, '-', Kind::Text, 0, 0x4A},
    {"keypad +", PcKey::KpPlus, kNum, '+', Kind::Text, 0, 0x4E},
    {"Ctrl+keypad + is nothing", PcKey::KpPlus, kCtrl, '+', Kind::None, 0, 0},
    {"keypad Enter", PcKey::KpEnter, kNoMod, '\r', Kind::Stroke, 0x1C0D, 0},
    // Function keys, with Shift, Ctrl and Alt.
    {"F1", PcKey::F1, kNoMod, 0, Kind::Stroke, 0x3B00, 0},
    {"F10", PcKey::F10, kNoMod, 0, Kind::Stroke, 0x4400, 0},
    {"Shift+F1", PcKey::F1, kShift, 0, Kind::Stroke, 0x5400, 0},
    {"Ctrl+F2", PcKey::F2, kCtrl, 0, Kind::Stroke, 0x5F00, 0},
    {"Alt+F10", PcKey::F10, kAlt, 0, Kind::Stroke, 0x7100, 0},
    {"F11 is not on the keyboard the BIOS service knows", PcKey::F11, kNoMod, 0, Kind::None, 0, 0},
    {"F12 neither", PcKey::F12, kNoMod, 0, Kind::None, 0, 0},
    // Enter, Escape, Backspace, Tab.
    {"Enter", PcKey::Enter, kNoMod, '\r', Kind::Stroke, 0x1C0D, 0},
    {"Ctrl+Enter", PcKey::Enter, kCtrl, '\r', Kind::Stroke, 0x1C0A, 0},
    {"Escape", PcKey::Escape, kNoMod, 27, Kind::Stroke, 0x011B, 0},
    {"Shift+Escape", PcKey::Escape, kShift, 27, Kind::Stroke, 0x011B, 0},
    {"Alt+Escape is nothing", PcKey::Escape, kAlt, 27, Kind::None, 0, 0},
    {"Backspace", PcKey::Backspace, kNoMod, 8, Kind::Stroke, 0x0E08, 0},
    {"Ctrl+Backspace", PcKey::Backspace, kCtrl, 8, Kind::Stroke, 0x0E7F, 0},
    {"Tab", PcKey::Tab, kNoMod, 9, Kind::Stroke, 0x0F09, 0},
    {"Shift+Tab", PcKey::Tab, kShift, 9, Kind::Stroke, 0x0F00, 0},
    {"Alt+Tab is nothing", PcKey::Tab, kAlt, 9, Kind::None, 0, 0},
    // Break, and keys that are no keystroke.
    {"Ctrl+Pause", PcKey::Pause, kCtrl, 0, Kind::Break, 0, 0},
    {"Ctrl+Scroll Lock", PcKey::ScrollLock, kCtrl, 0, Kind::Break, 0, 0},
    {"Pause alone", PcKey::Pause, kNoMod, 0, Kind::None, 0, 0},
    {"PrintScreen", PcKey::PrintScreen, kNoMod, 0, Kind::None, 0, 0},
};

TEST(PcKeyboard, KeysTranslateAsTheUsBiosDoes) {
  for (const KeyCase& c : kKeyCases) {
    KeyPress p = TranslatePcKey(c.key, c.mods, c.label);
    EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(p.kind)) << c.what;
    if (c.kind == Kind::Stroke) {
      EXPECT_EQ(c.stroke, p.stroke) << c.what << std::hex << " got 0x" << p.stroke;
    }
    if (c.kind == Kind::Text) {
      EXPECT_EQ(c.textScan, p.textScan) << c.what;
    }
  }
}

struct TextCase {
  const char* text;
  uint8_t textScan;
  std::vector<KeyStroke> strokes;
};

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

TEST(PcKeyboard, TextBecomesCodePage437Keystrokes) {
  for (const TextCase& c : kTextCases) {
    EXPECT_EQ(c.strokes, TranslateText(c.text, c.textScan)) << c.text;
  }
}

// A paste: line breaks of every system are Enter once, a tab is Tab, other controls and
// characters the code page lacks are dropped.
TEST(PcKeyboard, PasteTypesLinesAsEnterAndDropsTheRest) {
  const TextCase cases[] = {
      {"Jet\r\nJT\nx\ry", 0, {0x244A, 0x1265, 0x1474, 0x1C0D, 0x244A, 0x1454, 0x1C0D, 0x2D78, 0x1C0D, 0x1579}},
      {"\r\n\r\n", 0, {0x1C0D, 0x1C0D}},
      {"a\tb", 0, {0x1E61, 0x0F09, 0x3062}},
      {"a\x01\x1B\x7F" "b", 0, {0x1E61, 0x3062}},
      {"\xC3\xA9\xE2\x82\xAC\n", 0, {0x0082, 0x1C0D}},
      {"", 0, {}},
  };
  for (const TextCase& c : cases) EXPECT_EQ(c.strokes, TranslatePaste(c.text)) << c.text;
}

// Typematic: times are given, so nothing here depends on the clock.
TEST(PcKeyboard, TypematicRepeatsTheLastKeyAfterTheDelayAtThePcRate) {
  Typematic t;
  const uint64_t t0 = 1'000'000;
  std::vector<KeyStroke> out;
  EXPECT_EQ(UINT64_MAX, t.NextDue());
  t.Press(30, {0x1E61}, t0);
  EXPECT_EQ(t0 + Typematic::kDelay, t.NextDue());
  t.Due(t0 + Typematic::kDelay - 1, &out);
  EXPECT_TRUE(out.empty());
  t.Due(t0 + Typematic::kDelay, &out);
  EXPECT_EQ(std::vector<KeyStroke>{0x1E61}, out);
  // 10.9 a second: ten repeats in a little under a second after the first.
  out.clear();
  t.Due(t0 + Typematic::kDelay + 10 * Typematic::kPeriod, &out);
  EXPECT_EQ(10u, out.size());
  EXPECT_NEAR(10.9, 1e6 / static_cast<double>(timing::MicrosecondsFromTicks(Typematic::kPeriod)), 0.01);
  EXPECT_EQ(500'000u, timing::MicrosecondsFromTicks(Typematic::kDelay));

  // Another key takes over; releasing the first no longer stops anything.
  out.clear();
  uint64_t t1 = t0 + 5'000'000;
  t.Press(48, {0x3062}, t1);
  t.Release(30);
  t.Due(t1 + Typematic::kDelay, &out);
  EXPECT_EQ(std::vector<KeyStroke>{0x3062}, out);
  t.Release(48);
  out.clear();
  t.Due(t1 + 10 * Typematic::kDelay, &out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(UINT64_MAX, t.NextDue());
}

TEST(PcKeyboard, TypematicTakesTextThatArrivesAfterTheKeyAndCapsAStall) {
  Typematic t;
  std::vector<KeyStroke> out;
  t.Press(8, {}, 0);
  EXPECT_EQ(UINT64_MAX, t.NextDue());  // nothing to repeat until the text came
  t.SetStrokes(9, {0x1234});           // text of some other key: not this one's
  EXPECT_EQ(UINT64_MAX, t.NextDue());
  t.SetStrokes(8, {0x0082});
  EXPECT_EQ(Typematic::kDelay, t.NextDue());
  // A minute without a look: no more than a full buffer's worth comes at once, and
  // the next repeat is in the future again.
  uint64_t later = timing::TicksFromMicroseconds(60'000'000);
  t.Due(later, &out);
  EXPECT_EQ(static_cast<size_t>(kKeyBufferSlots), out.size());
  EXPECT_GT(t.NextDue(), later);
  EXPECT_LE(t.NextDue(), later + Typematic::kPeriod);
  t.Stop();
  EXPECT_EQ(UINT64_MAX, t.NextDue());
}

}  // namespace
