// applicant's pure pieces in-process: the record and its file name, the line editor
// against a scripted keyboard, and the menu's selection clamp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app_record.h"
#include "dos_console.h"
#include "entry.h"
#include "field_editor.h"
#include "keyboard_layout.h"
#include "test_host.h"
#include "vga.h"

namespace {

std::string FieldBytes(int n, int count) { return std::string(reinterpret_cast<char*>(Field(n).chars), count); }

void SetField(int n, const char* bytes, size_t count) { std::memcpy(Field(n).chars, bytes, count); }

std::string Name() {
  uint8_t name[kApplicationNameSize];
  BuildApplicationName(name);
  return std::string(reinterpret_cast<char*>(name));
}

TEST(AppRecordName, FromAbbreviationAndKindTag) {
  struct Case {
    const char* abbreviation;  // two bytes of field 2
    AppKind kind;
    const char* expected;
  } cases[] = {
      {"AB", ArtistKind, "AB-art.APP"}, {"AB", MusicianKind, "AB-mus.APP"}, {"ab", CoderKind, "ab-cod.APP"},
      {"C\0", ArtistKind, "C"},          // one character: the zero ends the name
      {"\0B", ArtistKind, ""},           // never typed, or the zero of an extended key
  };
  for (const Case& c : cases) {
    ClearAppRecord();
    SetField(2, c.abbreviation, 2);
    WriteKindTag(c.kind);
    EXPECT_EQ(c.expected, Name()) << c.expected;
  }
}

TEST(AppRecordName, LongerTagsLeaveTheirTails) {
  ClearAppRecord();
  WriteKindTag(ArtistKind);
  WriteKindTag(CoderKind);
  EXPECT_EQ(std::string("codert\0", 7), FieldBytes(25, 7));
  WriteKindTag(ArtistKind);
  WriteKindTag(MusicianKind);
  EXPECT_EQ("musost", FieldBytes(25, 6));
  ClearAppRecord();
  WriteKindTag(CoderKind);
  WriteKindTag(MusicianKind);
  EXPECT_EQ(std::string("musor\0", 6), FieldBytes(25, 6));
}

TEST(MenuSelection, ClampHasOnlyAnUpperBound) {
  struct Case {
    uint8_t before, scan, after;
  } cases[] = {
      {0, 0x4B, 2}, {0, 0x4D, 1}, {1, 0x4B, 0}, {1, 0x4D, 2}, {2, 0x4B, 1}, {2, 0x4D, 2},
      {1, 0x48, 1}, {1, 0x50, 1}, {2, 0x49, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.after, MoveSelection(c.before, c.scan)) << int(c.before) << " scan " << int(c.scan);
}

class Editor : public ::testing::Test, public MachineFixture {
 protected:
  void SetUp() override {
    ClearAppRecord();
    ClearScreen();
  }
  void Type(const std::string& s) {
    for (char c : s) host.keys.push_back(KeyForCharacter(static_cast<uint8_t>(c)));
  }
  void Key(uint8_t scan) { host.keys.push_back(MakeKey(scan, 0)); }
  void Edit(int field, int width, int col = 18, int row = 16) {
    GotoXY(col, row);
    EditField(&Field(field), static_cast<int16_t>(width));
  }
  uint8_t Ch(int col, int row) { return Vga.text[((row - 1) * 80 + col - 1) * 2]; }
  uint8_t At(int col, int row) { return Vga.text[((row - 1) * 80 + col - 1) * 2 + 1]; }
};

TEST_F(Editor, DotsEchoAndEnter) {
  Type("Ab\r");
  Edit(1, 5);
  EXPECT_EQ(std::string("Ab\0", 3), FieldBytes(1, 3));
  EXPECT_EQ('A', Ch(18, 16));
  EXPECT_EQ(0x0F, At(18, 16));  // typed in white
  EXPECT_EQ('.', Ch(20, 16));
  EXPECT_EQ(0x07, At(20, 16));  // room shown in light grey dots
  EXPECT_EQ('.', Ch(22, 16));
  EXPECT_EQ(' ', Ch(23, 16));
  EXPECT_EQ(18, WhereX());  // back at the first column
  EXPECT_EQ(0, EditAbort | EditPageUp | EditPageDown);
}

TEST_F(Editor, ShorterAnswerOverALongerOne) {
  // Enter ends the answer with a zero after it: the field reads Li, as the screen shows.
  SetField(3, "Smith", 5);
  Type("Li\r");
  Edit(3, 26);
  EXPECT_EQ(std::string("Li\0th", 5), FieldBytes(3, 5));

  SetField(3, "Smith", 5);
  Type("Li");
  Key(0x51);
  Edit(3, 26);
  EXPECT_EQ(std::string("Li\0th", 5), FieldBytes(3, 5));
  EXPECT_EQ(1, EditPageDown);

  SetField(3, "Smith", 5);
  host.keys.push_back(KeyForCharacter(13));
  Edit(3, 26);
  EXPECT_EQ("Smith", FieldBytes(3, 5));  // Enter on nothing keeps the old answer
}

TEST_F(Editor, EscapeLeavesFieldAndScreenAsTyped) {
  SetField(1, "old", 3);
  Type("new\x1b");
  Edit(1, 10);
  EXPECT_EQ(1, EditAbort);
  EXPECT_EQ("old", FieldBytes(1, 3));
  EXPECT_EQ('w', Ch(20, 16));
  EXPECT_EQ(21, WhereX());
}

TEST_F(Editor, FullFieldIgnoresPageKeysUntilBackspace) {
  Type("abc");
  Key(0x49);       // dropped, and its second code is dropped as a key too
  Type("d");       // dropped
  Key(0x51);
  Type("\b");      // now there is room
  Key(0x51);
  Edit(1, 3);
  EXPECT_EQ(1, EditPageDown);
  EXPECT_EQ(std::string("ab\0", 3), FieldBytes(1, 3));
  EXPECT_EQ(0, Ch(20, 16));  // rubbed out, then the PgDn's zero written there in white
  EXPECT_EQ(0x0F, At(20, 16));
}

TEST_F(Editor, WidthOneSysopField) {
  Key(0x49);
  Edit(11, 1, 64, 18);
  EXPECT_EQ(1, EditPageUp);
  EXPECT_EQ(0, Field(11).chars[0]);
  Type("Y");
  Key(0x49);
  Type("\r");
  Edit(11, 1, 64, 18);
  EXPECT_EQ(0, EditPageUp);
  EXPECT_EQ('Y', Field(11).chars[0]);
}

TEST_F(Editor, ExtendedKeysOtherThanPageKeysDoNothing) {
  // Arrows, Home, End, Ins, Del, F1 and Alt+Z: nothing stored, nothing drawn, the cursor
  // stays after the "a" (Escape then leaves it where it stands).
  const uint8_t others[] = {0x4B, 0x4D, 0x48, 0x50, 0x47, 0x4F, 0x52, 0x53, 0x3B, 0x2C};
  Type("a");
  for (uint8_t scan : others) Key(scan);
  Type("\x1b");
  Edit(1, 10);
  EXPECT_EQ(1, EditAbort);
  EXPECT_EQ(19, WhereX());
  EXPECT_EQ('.', Ch(19, 16));
  EXPECT_EQ(0x07, At(19, 16));

  Type("a");
  for (uint8_t scan : others) Key(scan);
  Type("b\r");
  Edit(1, 10);
  EXPECT_EQ(std::string("ab\0", 3), FieldBytes(1, 3));
  EXPECT_EQ('b', Ch(19, 16));

  // On a full field too: an arrow neither ends nor changes it.
  Type("xyz");
  Key(0x4B);
  Type("\r");
  Edit(1, 3);
  EXPECT_EQ(std::string("xyz\0", 4), FieldBytes(1, 4));
}

TEST_F(Editor, ControlCodesEnterTheAnswer) {
  Type("\b\x07x\r");  // Backspace on nothing does nothing; the bell is kept
  Edit(1, 10);
  EXPECT_EQ("\x07x", FieldBytes(1, 2));
  EXPECT_EQ('x', Ch(18, 16));
}

}  // namespace
