// The headless frontend's script language.
#include <gtest/gtest.h>

#include <string>

#include "key_script.h"
#include "keyboard_layout.h"

namespace {

// Returns whatever lines were parsed. When an error string is asked for, it is cleared on success
// and holds the parser's message on failure.
std::vector<ScriptLine> Parse(const std::string& text, std::string* error = nullptr) {
  std::vector<ScriptLine> lines;
  std::string e;
  bool ok = ParseScript(text.data(), text.size(), &lines, &e);
  if (error) *error = ok ? "" : e;
  return lines;
}

TEST(KeyScript, KeyNames) {
  struct Case {
    const char* name;
    KeyStroke key;
  } cases[] = {
      {"Enter", MakeKey(0x1C, 13)}, {"Esc", MakeKey(0x01, 27)},  {"Backspace", MakeKey(0x0E, 8)},
      {"Left", MakeKey(0x4B, 0)},   {"Right", MakeKey(0x4D, 0)}, {"Up", MakeKey(0x48, 0)},
      {"Down", MakeKey(0x50, 0)},   {"PgUp", MakeKey(0x49, 0)},  {"PgDn", MakeKey(0x51, 0)},
      {"F1", MakeKey(0x3B, 0)},     {"F10", MakeKey(0x44, 0)},   {"Alt+Z", MakeKey(0x2C, 0)},
      {"Alt+A", MakeKey(0x1E, 0)},  {"44", MakeKey(0x33, ',')},  {"7", MakeKey(0x22, 7)},
      {"255", MakeKey(0, 255)},     {"Space", MakeKey(0x39, ' ')},
  };
  for (const Case& c : cases) {
    auto lines = Parse(std::string("key ") + c.name);
    ASSERT_EQ(1u, lines.size()) << c.name;
    ASSERT_EQ(ScriptOp::Keys, lines[0].op) << c.name;
    ASSERT_EQ(1u, lines[0].keys.size()) << c.name;
    EXPECT_EQ(c.key, lines[0].keys[0]) << c.name;
  }
  // Ctrl+Break produces a Break line, not a keystroke.
  EXPECT_EQ(ScriptOp::Break, Parse("key Ctrl+Break")[0].op);
}

TEST(KeyScript, TextIsConvertedToCodePage437) {
  auto lines = Parse("text Aé£ #x\n");
  ASSERT_EQ(1u, lines.size());
  // Six keys: A, é, £, the space, '#' and x.
  ASSERT_EQ(6u, lines[0].keys.size());
  EXPECT_EQ('A', KeyChar(lines[0].keys[0]));
  EXPECT_EQ(0x82, KeyChar(lines[0].keys[1]));
  EXPECT_EQ(0x9C, KeyChar(lines[0].keys[2]));
  EXPECT_EQ('#', KeyChar(lines[0].keys[4]));  // text takes the rest of the line as it stands

  // The code page's pictures for the control bytes type those bytes.
  lines = Parse("text §☺⌂");
  ASSERT_EQ(3u, lines[0].keys.size());
  EXPECT_EQ(0x15, KeyChar(lines[0].keys[0]));
  EXPECT_EQ(0x01, KeyChar(lines[0].keys[1]));
  EXPECT_EQ(0x7F, KeyChar(lines[0].keys[2]));
}

TEST(KeyScript, OtherCommandsCommentsAndErrors) {
  auto lines = Parse("# a comment\n\n  wait 250 # pause\nshot a.png\ndump out/x\nat-exit shot end.png\nat-exit dump e\r\n");
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ(ScriptOp::Wait, lines[0].op);
  EXPECT_EQ(250u, lines[0].milliseconds);
  EXPECT_EQ(3, lines[0].lineNumber);
  EXPECT_EQ("a.png", lines[1].path);
  EXPECT_EQ(ScriptOp::Dump, lines[2].op);
  EXPECT_EQ(ScriptOp::AtExitShot, lines[3].op);
  EXPECT_EQ("e", lines[4].path);

  // "key 0" and "key 256" are outside the accepted 1 to 255 codes, and a lone 0xFF byte is not
  // valid UTF-8.
  const char* bad[] = {"key Nope", "key 0", "key 256", "wait", "wait -1", "shot", "press Enter", "at-exit key Esc",
                       "text \xff"};
  for (const char* b : bad) {
    std::string error;
    Parse(std::string("wait 1\n") + b, &error);
    EXPECT_NE(std::string::npos, error.find("line 2")) << b << ": " << error;
  }
}

}  // namespace
