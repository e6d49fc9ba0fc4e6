// apptool's text conversions in-process: what reaches a terminal, a JSON string and a
// CSV field for every byte a record or a host file name can hold.
#include <gtest/gtest.h>

#include <string>

#include "cp437.h"
#include "text.h"

namespace {

struct Conversion {
  std::string in;
  std::string out;
};

TEST(AppToolText, EveryRecordByteIsOnePrintableCharacterThatMapsBack) {
  for (int byte = 1; byte < 256; ++byte) {
    std::string text = Utf8FromCp437(std::string(1, static_cast<char>(byte)));
    const char* p = text.data();
    uint32_t code = NextUtf8(&p, text.data() + text.size());
    EXPECT_EQ(p, text.data() + text.size()) << byte;  // one character
    EXPECT_FALSE(code < 0x20 || (code >= 0x7F && code < 0xA0)) << byte;
    EXPECT_EQ(Cp437FromUnicode(code), byte);
  }
  EXPECT_EQ(Utf8FromCp437("\x01\x1b\x7f\x82\xb0\xdb"), "☺←⌂é░█");
}

TEST(AppToolText, JsonStringsEscapeWhatJsonRequires) {
  const Conversion cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\APPS", "\"C:\\\\APPS\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\\u007f\""},
      {"a\nb\r\tc", "\"a\\nb\\r\\tc\""},
      {"Renée ░", "\"Renée ░\""},
      {"", "\"\""},
  };
  for (const Conversion& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(AppToolText, CsvFieldsQuoteOnlyWhereAReaderNeedsIt) {
  const Conversion cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"Austin, TX", "\"Austin, TX\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {" padded ", "\" padded \""},
      {"Renée ░", "Renée ░"},
      // Formulas a caller typed stay text in a spreadsheet.
      {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
      {"+1 555 0100", "'+1 555 0100"},
      {"-2", "'-2"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"a=b", "a=b"},
  };
  for (const Conversion& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(AppToolText, FileNamesPrintWithoutControlsAndAsValidUtf8) {
  const Conversion cases[] = {
      {"KR-art.APP", "KR-art.APP"},
      {"Ren\xC3\xA9" "e.APP", "Renée.APP"},
      {"\x1b[2J.APP", "←[2J.APP"},         // a terminal control, drawn as the code page does
      {"a\x7f", "a⌂"},
      {"\xff.APP", "\uFFFD.APP"},          // not UTF-8
      {"\xC0\xAF", "\uFFFD"},              // an overlong "/"
      {"\xC2\x9B" "2J", "\uFFFD2J"},       // a C1 control (CSI)
      {"\xED\xA0\x80", "\uFFFD"},          // a surrogate
      {"\xE2\x94", "\uFFFD"},              // cut short
      {"\uFFFD\U0001F600", "\uFFFD\U0001F600"},
  };
  for (const Conversion& c : cases) EXPECT_EQ(PrintableName(c.in), c.out) << c.in;
}

TEST(AppToolText, WidthCountsCharactersNotBytes) {
  EXPECT_EQ(TextWidth("Renée ░"), 7u);
  EXPECT_EQ(PadRight("é", 3), "é  ");
  EXPECT_EQ(PadRight("long", 2), "long");
}

}  // namespace
