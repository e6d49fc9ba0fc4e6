// The DOS console: output with its control codes, key reads and line input.
#include <gtest/gtest.h>

#include "dos_console.h"
#include "dos_runtime.h"
#include "keyboard_layout.h"
#include "test_host.h"
#include "vga.h"

namespace {

// Tests here queue keys on host.keys and read the screen back from Vga.text, two bytes per cell.
class Console : public ::testing::Test, public MachineFixture {
 protected:
  // Turns a 1-based column and row into a byte offset, character byte first, with 80 cells a row;
  // (80, 25) gives (24 * 80 + 79) * 2 = 3998.
  uint8_t CharAt(int col, int row) { return Vga.text[((row - 1) * 80 + col - 1) * 2]; }
  uint8_t AttrAt(int col, int row) { return Vga.text[((row - 1) * 80 + col - 1) * 2 + 1]; }
  void Type(const char* s) {
    // Each character becomes one key, so '\b', '\x1b' and '\r' reach the line editor as keys.
    for (; *s; ++s) host.keys.push_back(KeyForCharacter(static_cast<uint8_t>(*s)));
  }
};

TEST_F(Console, ColoursAndClearScreen) {
  TextColor(14);
  TextBackground(1);
  // Background 1 goes in the high nibble and foreground 14 (0xE) in the low nibble.
  EXPECT_EQ(0x1E, TextAttribute());
  SetTextAttribute(0x9E);
  TextColor(7);  // a foreground clears blink
  // 0x9E has the blink bit 0x80 set; afterwards background 1 stays and blink is gone.
  EXPECT_EQ(0x17, TextAttribute());
  ClearScreen();
  EXPECT_EQ(0x17, AttrAt(80, 25));
  EXPECT_EQ(' ', CharAt(80, 25));
  EXPECT_EQ(1, WhereX());
  EXPECT_EQ(1, WhereY());
}

TEST_F(Console, ControlCodesWrapAndScroll) {
  ClearScreen();
  GotoXY(5, 3);
  WriteChar('A');
  WriteChar(8);
  EXPECT_EQ(5, WhereX());
  WriteChar(7);  // the bell does not move the cursor
  EXPECT_EQ(5, WhereX());
  WriteChar(10);
  EXPECT_EQ(4, WhereY());
  EXPECT_EQ(5, WhereX());
  WriteChar(13);
  EXPECT_EQ(1, WhereX());
  GotoXY(80, 25);
  WriteChar('Z');  // wraps past column 80 and scrolls at the bottom
  EXPECT_EQ(1, WhereX());
  EXPECT_EQ(25, WhereY());
  EXPECT_EQ('Z', CharAt(80, 24));
  EXPECT_EQ('A', CharAt(5, 2));
  // The hardware cursor offset counts cells, not bytes: row 25, column 1 is 24 * 80.
  EXPECT_EQ(24 * 80, Vga.cursorOffset);  // the hardware cursor follows
  GotoXY(81, 1);                          // outside the screen: ignored
  EXPECT_EQ(1, WhereX());
  EXPECT_EQ(25, WhereY());
}

TEST_F(Console, ExtendedKeysReadAsZeroThenScanCode) {
  // A key whose character is 0 is extended: ReadKey returns 0 first, then its scan code.
  host.keys = {MakeKey(0x49, 0), KeyForCharacter('x')};
  EXPECT_EQ(0, ReadKey());
  EXPECT_EQ(0x49, ReadKey());
  EXPECT_EQ('x', ReadKey());
}

TEST_F(Console, LineInputEditsAndStopsAt126Characters) {
  ClearScreen();
  Type("abc\bd");
  host.keys.push_back(MakeKey(0x48, 0));  // an arrow does nothing
  // Escape throws away the whole line so far, so only "xy" is left.
  Type("\x1bxy\r");
  PascalString line = ReadLine();
  ASSERT_EQ(2, line.length);
  EXPECT_EQ('x', line.chars[0]);
  EXPECT_EQ('y', line.chars[1]);
  EXPECT_EQ(2, WhereY());  // Enter moved to the next line

  std::string many(130, 'q');
  Type(many.c_str());
  Type("\r");
  // Of the 130 characters typed, those past 126 are not added.
  EXPECT_EQ(126, ReadLine().length);
}

TEST_F(Console, CtrlBreakEndsTheProgramWith255) {
  // After a break, the next console call throws ProgramExit with status 255, whether it reads a
  // key or writes.
  KeyboardBreak();
  try {
    ReadKey();
    FAIL() << "ReadKey returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(255, e.status);
  }
  KeyboardBreak();
  try {
    WriteChar('a');
    FAIL() << "WriteChar returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(255, e.status);
  }
}

TEST_F(Console, FirstArgumentIsTheFirstRunAboveSpace) {
  const char* argv1[] = {"prog", "/view", "x"};
  SetCommandLine(3, const_cast<char**>(argv1));
  EXPECT_TRUE(FirstArgument() == Pstr("/view"));
  const char* argv2[] = {"prog", "  \t/VIEW\tmore"};
  SetCommandLine(2, const_cast<char**>(argv2));
  // Leading blanks are skipped, the run ends at the tab, and case is kept.
  EXPECT_TRUE(FirstArgument() == Pstr("/VIEW"));
  const char* argv3[] = {"prog"};
  SetCommandLine(1, const_cast<char**>(argv3));
  EXPECT_EQ(0, FirstArgument().length);
}

}  // namespace
