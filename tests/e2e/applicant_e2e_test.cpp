// applicant end to end through the headless frontend: the flows a user goes through,
// with the screens, files and exit statuses they leave.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

const std::string kApplicant = APPLICANT_BINARY;

// Widths of fields 1-24 in the order they are typed.
const int kWidths[24] = {26, 2, 26, 20, 20, 26, 26, 61, 3, 3, 1, 17, 17, 32, 4, 4, 22, 22, 22, 76, 76, 76, 76, 76};

std::vector<std::string> SampleAnswers(const std::string& tag) {
  std::vector<std::string> a;
  for (int i = 1; i <= 24; ++i) {
    std::string s = tag + std::to_string(i);
    a.push_back(s.substr(0, static_cast<size_t>(kWidths[i - 1])));
  }
  a[1] = "KR";  // abbreviation
  a[10] = "Y";  // sysop?
  return a;
}

// Types every answer followed by Enter.
std::string FillForm(const std::vector<std::string>& answers) {
  std::string s;
  for (const std::string& a : answers) s += (a.empty() ? "" : "text " + a + "\n") + "key Enter\n";
  return s;
}

std::string Field(const std::vector<uint8_t>& record, int n) {
  return std::string(record.begin() + (n - 1) * 80, record.begin() + n * 80);
}

std::string Padded(const std::string& s) { return s + std::string(80 - s.size(), '\0'); }

class Applicant : public ::testing::Test {
 protected:
  RunResult Run(const std::string& script, std::vector<std::string> args = {}) {
    return RunHeadless(kApplicant, args, script, dir.path());
  }
  TempDir dir;
};

TEST_F(Applicant, FirstMenuSelectorAndRedrawnMenu) {
  RunResult r = Run(R"(dump first
key Right
dump right
key Up
dump up
text x
dump x
key Enter
key Esc
dump redrawn
key Left
key Left
dump wrapped
key Esc
)");
  ASSERT_EQ(0, r.status) << r.err;
  StateDump first = ReadDump(dir / "first");
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(0x13, first.Number("mode"));
  EXPECT_EQ(0, first.Pixel(0, 166));
  EXPECT_EQ(8, first.Pixel(0, 1));
  for (int y = 0; y <= 165; ++y) ASSERT_EQ(8, first.Pixel(0, y)) << y;
  for (int x = 0; x < 320; ++x) ASSERT_EQ(8, first.Pixel(x, 165)) << x;
  // "APPLY AS AN :" starts at column 113: the A's top row lights columns 115 and 116.
  EXPECT_EQ(76, first.Pixel(115, 153));
  EXPECT_NE(76, first.Pixel(110, 153));
  // ARTIST highlighted (style 2 starts at colour 80), CODER and MUSICIAN in style 1.
  EXPECT_EQ(80, first.Pixel(55, 180));
  EXPECT_EQ(30, first.Pixel(128, 180));
  int musicianStyle1 = 0, musicianStyle2 = 0;
  for (int x = 191; x <= 254; ++x) {
    musicianStyle1 += first.Pixel(x, 180) == 30;
    musicianStyle2 += first.Pixel(x, 180) == 80;
  }
  EXPECT_GT(musicianStyle1, 0);
  EXPECT_EQ(0, musicianStyle2);
  // The screen faded in fully to the BIOS palette.
  EXPECT_EQ(63, first.dac[15 * 3]);

  StateDump right = ReadDump(dir / "right");
  EXPECT_EQ(30, right.Pixel(55, 180));
  EXPECT_EQ(80, right.Pixel(128, 180));
  // Only the selector's pixels changed.
  for (int i = 0; i < 64000; ++i) {
    if (first.vram[i] != right.vram[i]) {
      ASSERT_GE(i / 320, 180) << i;
    }
  }
  StateDump up = ReadDump(dir / "up");
  EXPECT_EQ(right.vram, up.vram);
  EXPECT_EQ(right.vram, ReadDump(dir / "x").vram);

  StateDump redrawn = ReadDump(dir / "redrawn");
  ASSERT_TRUE(redrawn.ok);
  // "APPLY AS A :" starts at column 108; CODER is still highlighted.
  EXPECT_EQ(76, redrawn.Pixel(110, 153));
  EXPECT_EQ(80, redrawn.Pixel(128, 180));
  EXPECT_EQ(0, redrawn.Pixel(0, 166));
  EXPECT_EQ(8, redrawn.Pixel(0, 1));

  // Left from CODER, then Left from ARTIST wraps to MUSICIAN.
  StateDump wrapped = ReadDump(dir / "wrapped");
  EXPECT_EQ(30, wrapped.Pixel(55, 180));
  EXPECT_EQ(30, wrapped.Pixel(128, 180));
  bool musicianHighlighted = false;
  for (int x = 191; x <= 254; ++x) musicianHighlighted |= wrapped.Pixel(x, 180) == 80;
  EXPECT_TRUE(musicianHighlighted);
}

TEST_F(Applicant, EscapeShowsTheCreditsAndLeavesTheCursorOnRow23) {
  RunResult r = Run("key Esc\nat-exit dump end\nat-exit shot end.png\n");
  ASSERT_EQ(0, r.status) << r.err;
  StateDump end = ReadDump(dir / "end");
  ASSERT_TRUE(end.ok);
  EXPECT_EQ(0x03, end.Number("mode"));
  EXPECT_EQ(1, end.Number("cursor_col"));
  EXPECT_EQ(23, end.Number("cursor_row"));
  EXPECT_NE(std::string::npos, end.Row(18).find("Morva App v1.OO"));
  EXPECT_NE(std::string::npos, end.Row(20).find("Code, Design :"));
  EXPECT_NE(std::string::npos, end.Row(22).find("VGA Artwork  :"));
  // The text palette came back from black.
  EXPECT_EQ(42, end.dac[7 * 3]);
}

struct KindCase {
  const char* arrows;
  const char* tag;  // as written into field 25
  const char* file;
  const char* page2Title;
};

TEST_F(Applicant, EachKindFilledAndSaved) {
  const KindCase cases[] = {
      {"", "artist", "KR-art.APP", "Morva VGA/ANSI artist application"},
      {"key Right\n", "coder", "KR-cod.APP", "Morva Coder Application"},
      {"key Right\nkey Right\n", "muso", "KR-mus.APP", "Morva Musician Application"},
  };
  for (const KindCase& c : cases) {
    TempDir d;
    std::vector<std::string> answers = SampleAnswers(c.tag);
    std::vector<std::string> firstPage(answers.begin(), answers.begin() + 14);
    std::vector<std::string> secondPage(answers.begin() + 14, answers.end());
    // Look at page 2 when its first field waits for a key.
    std::string script = std::string(c.arrows) + "key Enter\ndump page1\n" + FillForm(firstPage) + "dump page2\n" +
                         FillForm(secondPage);
    script += "dump menu\nkey Esc\n";
    RunResult r = RunHeadless(kApplicant, {}, script, d.path());
    ASSERT_EQ(0, r.status) << c.file << r.err;

    StateDump page1 = ReadDump(d / "page1");
    ASSERT_TRUE(page1.ok);
    EXPECT_EQ("pgup/dn to next infoform - page 1 of 2", page1.Row(24, 41, 38)) << c.file;
    EXPECT_EQ(0x07, page1.Attr(78, 24));
    EXPECT_EQ("Handle", page1.Row(16, 8, 6));
    StateDump p2 = ReadDump(d / "page2");
    ASSERT_TRUE(p2.ok);
    EXPECT_EQ(c.page2Title, p2.Row(3, 1, static_cast<int>(std::string(c.page2Title).size())));
    EXPECT_EQ("pgup/dn to next infoform - page 2 of 2", p2.Row(24, 41, 38));
    EXPECT_EQ(0, p2.Char(1, 1));  // row 1 stays black after the wipe

    std::vector<uint8_t> record = ReadBytes(d / c.file);
    ASSERT_EQ(2000u, record.size()) << c.file;
    for (int n = 1; n <= 24; ++n) EXPECT_EQ(Padded(answers[n - 1]), Field(record, n)) << c.file << " field " << n;
    EXPECT_EQ(Padded(c.tag), Field(record, 25));
    StateDump menu = ReadDump(d / "menu");
    EXPECT_EQ(0x13, menu.Number("mode"));  // back on the redrawn menu
    EXPECT_EQ(76, menu.Pixel(110, 153));
  }
}

TEST_F(Applicant, EachApplicationOfARunStartsEmpty) {
  // First application: AB, Real Name "Smith". Second: only Real Name "Li", ended with
  // Enter, then with PgDn: nothing of the first is saved again, so the second has no
  // abbreviation and goes to standard output.
  std::vector<std::string> first(24, "");
  first[1] = "AB";
  first[2] = "Smith";
  std::vector<std::string> second(24, "");
  second[2] = "Li";
  std::string script = "key Enter\n" + FillForm(first) + "key Enter\n" + FillForm(second);
  RunResult r = Run(script + "key Esc\n");
  ASSERT_EQ(0, r.status) << r.err;
  std::vector<uint8_t> record = ReadBytes(dir / "AB-art.APP");
  ASSERT_EQ(2000u, record.size());
  EXPECT_EQ(Padded("Smith"), Field(record, 3));
  EXPECT_EQ(Padded("AB"), Field(record, 2));
  ASSERT_EQ(2000u, r.out.size());
  std::vector<uint8_t> out(r.out.begin(), r.out.end());
  EXPECT_EQ(Padded("Li"), Field(out, 3));
  EXPECT_EQ(Padded(""), Field(out, 2));

  // PgDn after "Li" jumps to page 2.
  std::string third = "key Enter\nkey Enter\nkey Enter\ntext Li\nkey PgDn\n";
  for (int i = 0; i < 10; ++i) third += "key Enter\n";
  r = Run("key Enter\n" + FillForm(first) + third + "key Esc\n");
  ASSERT_EQ(0, r.status) << r.err;
  ASSERT_EQ(2000u, r.out.size());
  out.assign(r.out.begin(), r.out.end());
  EXPECT_EQ(Padded("Li"), Field(out, 3));
}

TEST_F(Applicant, AbandonedFormsLeaveNothingInTheNext) {
  // An artist form abandoned on page 2 after the abbreviation and an answer, then a
  // musician form that only presses Enter: no abbreviation, so standard output.
  std::string script = "key Enter\nkey Enter\ntext ZX\nkey Enter\nkey PgDn\ntext oils\nkey Enter\nkey Esc\n";
  script += "dump abandoned\nkey Right\nkey Right\nkey Enter\n" + FillForm(std::vector<std::string>(24, ""));
  script += "key Esc\n";
  RunResult r = Run(script);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_FALSE(FileExists(dir / "ZX-art.APP"));
  EXPECT_FALSE(FileExists(dir / "ZX-mus.APP"));
  ASSERT_EQ(2000u, r.out.size());
  std::vector<uint8_t> record(r.out.begin(), r.out.end());
  EXPECT_EQ(Padded("muso"), Field(record, 25));
  EXPECT_EQ(Padded(""), Field(record, 15));
  // Escape went straight back to the redrawn menu.
  StateDump abandoned = ReadDump(dir / "abandoned");
  EXPECT_EQ(0x13, abandoned.Number("mode"));
  EXPECT_EQ(76, abandoned.Pixel(110, 153));
}

TEST_F(Applicant, CoderAfterAbandonedArtistSavesOnlyTheCoder) {
  std::string script = "key Enter\ntext A\nkey Enter\ntext BC\nkey Enter\ntext lost\nkey Esc\nkey Right\nkey Enter\n";
  script += "text Co\nkey Enter\ntext DE\nkey Enter\n" + FillForm(std::vector<std::string>(22, "")) + "key Esc\n";
  RunResult r = Run(script);
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_FALSE(FileExists(dir / "BC-cod.APP"));
  std::vector<uint8_t> record = ReadBytes(dir / "DE-cod.APP");
  ASSERT_EQ(2000u, record.size());
  EXPECT_EQ(Padded("Co"), Field(record, 1));
  EXPECT_EQ(Padded(""), Field(record, 3));
  EXPECT_EQ(Padded("coder"), Field(record, 25));  // no tail of "artist"
}

TEST_F(Applicant, PageKeysMoveBetweenPages) {
  // PgUp on page 1 moves to the next field; PgDn goes to page 2; PgUp there goes back to
  // page 1, built anew, from field 1.
  std::string script = "key Enter\nkey PgUp\ntext Q\nkey PgDn\ndump p2\ntext 12\nkey PgUp\ndump back\n";
  script += "key Esc\nkey Esc\n";
  RunResult r = Run(script);
  ASSERT_EQ(0, r.status) << r.err;
  StateDump p2 = ReadDump(dir / "p2");
  EXPECT_EQ("Morva VGA/ANSI artist application", p2.Row(3, 1, 33));
  StateDump back = ReadDump(dir / "back");
  EXPECT_EQ("Handle", back.Row(16, 8, 6));
  EXPECT_EQ(18, back.Number("cursor_col"));
  EXPECT_EQ(16, back.Number("cursor_row"));
  EXPECT_EQ(42, back.dac[7 * 3]);  // faded in again
}

TEST_F(Applicant, EmptyAbbreviationWritesTheRecordToStandardOutput) {
  RunResult r = Run("key Enter\n" + FillForm(std::vector<std::string>(24, "")) + "key Esc\n");
  ASSERT_EQ(0, r.status) << r.err;
  ASSERT_EQ(2000u, r.out.size());
  EXPECT_EQ("artist", r.out.substr(1920, 6));
}

// A name that would leave the directory, or that DOS would not take, ends the program
// with 3 and creates nothing.
TEST_F(Applicant, AbbreviationThatDosRefusesIsRefused) {
  for (const char* abbreviation : {"./", "a\\", "C:", "*?", "A|", "<>", "\"A", "[]"}) {
    TempDir d;
    std::vector<std::string> answers(24, "");
    answers[1] = abbreviation;
    RunResult r = RunHeadless(kApplicant, {}, "key Enter\n" + FillForm(answers) + "at-exit dump end\n", d.path());
    EXPECT_EQ(3, r.status) << abbreviation;
    EXPECT_NE(std::string::npos, r.err.find("Runtime error 3 at ")) << r.err;
    StateDump end = ReadDump(d / "end");
    EXPECT_EQ(0x03, end.Number("mode"));
    EXPECT_EQ(0, end.dac[7 * 3]);  // reported on a black palette
    EXPECT_EQ(std::set<std::string>({".script", ".stderr", ".stdout", "end.dac", "end.text", "end.txt", "end.vram"}),
              Entries(d.path()))
        << abbreviation;
  }
}

// Saving where a file of the same name in other letter case exists replaces that file.
TEST_F(Applicant, SaveReplacesAFileThatDiffersOnlyInCase) {
  std::ofstream(dir / "kr-ART.app", std::ios::binary) << std::string(3000, 'o');
  std::vector<std::string> answers = SampleAnswers("c");
  RunResult r = Run("key Enter\n" + FillForm(answers) + "key Esc\n");
  ASSERT_EQ(0, r.status) << r.err;
  EXPECT_FALSE(FileExists(dir / "KR-art.APP"));
  std::vector<uint8_t> record = ReadBytes(dir / "kr-ART.app");
  ASSERT_EQ(2000u, record.size());
  EXPECT_EQ(Padded("KR"), Field(record, 2));
  EXPECT_EQ(Padded(answers[0]), Field(record, 1));
  EXPECT_EQ(Padded("artist"), Field(record, 25));
}

TEST_F(Applicant, CreateInAMissingDirectoryFailsWith3) {
  // "x/" would name a directory x that does not exist; refused the same way, exit 3.
  std::vector<std::string> answers(24, "");
  answers[1] = "x/";
  RunResult r = Run("key Enter\n" + FillForm(answers));
  EXPECT_EQ(3, r.status);
}

// The viewer.

void WriteRecord(const std::string& path, const std::vector<std::string>& fields, size_t size = 2000) {
  std::string record(2000, '\0');
  for (size_t n = 0; n < fields.size(); ++n) record.replace(n * 80, fields[n].size(), fields[n]);
  record.resize(size, 'z');
  std::ofstream(path, std::ios::binary) << record;
}

TEST_F(Applicant, ViewerShowsASavedFileOnBothPages) {
  std::vector<std::string> fields = SampleAnswers("v");
  fields[2] = std::string("Li\0th", 5);
  fields.push_back("muso");
  WriteRecord(dir / "KR-mus.APP", fields);
  RunResult r = Run("dump prompt\ntext KR-mus.APP\nkey Enter\ndump page1\nkey 44\ndump page2\nkey PgDn\nkey PgUp\n"
                    "dump again\nkey Alt+Z\nkey Alt+Z\nat-exit dump end\n",
                    {"/view"});
  ASSERT_EQ(0, r.status) << r.err;
  StateDump prompt = ReadDump(dir / "prompt");
  EXPECT_EQ("ENTER PATH AND FILENAME OF THE APP TO VIEW : ", prompt.Row(5, 1, 45));
  EXPECT_EQ(0x1F, prompt.Attr(46, 5));
  EXPECT_EQ(0x1F, prompt.Attr(79, 5));
  EXPECT_NE(0x1F, prompt.Attr(80, 5));
  EXPECT_EQ(0xC4, prompt.Char(80, 6));
  EXPECT_EQ("e.g. D:\\APPS\\KR-MUSO.APP or JT-ART.APP", prompt.Row(3, 1, 38));

  StateDump page1 = ReadDump(dir / "page1");
  EXPECT_EQ(fields[0], page1.Row(16, 18, static_cast<int>(fields[0].size())));
  EXPECT_EQ(0x0F, page1.Attr(18, 16));
  EXPECT_EQ("Li.", page1.Row(18, 18, 3));  // only the text before the zero, the dots after it
  EXPECT_EQ("Y", page1.Row(18, 64, 1));
  EXPECT_EQ(fields[13], page1.Row(22, 47, static_cast<int>(fields[13].size())));
  EXPECT_EQ("page 1 of 3", page1.Row(24, 68, 11));  // the viewer leaves the stored footer

  StateDump page2 = ReadDump(dir / "page2");
  EXPECT_EQ("Morva Musician Application", page2.Row(3, 1, 26));
  EXPECT_EQ(fields[14], page2.Row(6, 57, static_cast<int>(fields[14].size())));
  EXPECT_EQ(fields[23], page2.Row(23, 2, static_cast<int>(fields[23].size())));
  StateDump again = ReadDump(dir / "again");
  EXPECT_EQ(page1.text, again.text);  // PgDn on page 2 was ignored, PgUp went back

  StateDump end = ReadDump(dir / "end");
  EXPECT_EQ(1, end.Number("cursor_col"));
  EXPECT_EQ(23, end.Number("cursor_row"));
  EXPECT_NE(std::string::npos, end.Row(18).find("Morva App v1.OO"));
  EXPECT_EQ(0x0F, end.Attr(1, 25));  // cleared white on black
}

// The viewer takes a path as DOS would: letters in any case, '\\' between directories.
TEST_F(Applicant, ViewerOpensPathsTypedTheDosWay) {
  std::vector<std::string> answers = SampleAnswers("d");
  answers[1] = "AB";
  RunResult saved = Run("key Enter\n" + FillForm(answers) + "key Esc\n");
  ASSERT_EQ(0, saved.status) << saved.err;
  ASSERT_TRUE(FileExists(dir / "AB-art.APP"));
  ASSERT_EQ(0, std::system(("mkdir " + (dir / "sub") + " && cp " + (dir / "AB-art.APP") + " " + (dir / "sub")).c_str()));
  std::vector<uint8_t> record = ReadBytes(dir / "sub/AB-art.APP");
  record[0] = 'S';  // the copy in sub tells itself apart by its handle
  std::ofstream(dir / "sub/AB-art.APP", std::ios::binary) << std::string(record.begin(), record.end());
  struct Case {
    const char* typed;
    char handle;
  } cases[] = {{"ab-art.app", 'd'}, {"sub\\AB-art.APP", 'S'}, {"SUB\\ab-ART.app", 'S'}, {"sub/../AB-ART.APP", 'd'}};
  for (const Case& c : cases) {
    RunResult r = Run(std::string("text ") + c.typed + "\nkey Enter\ndump page1\nkey PgDn\ndump page2\nkey Esc\n",
                      {"/view"});
    ASSERT_EQ(0, r.status) << c.typed << ": " << r.err;
    StateDump page1 = ReadDump(dir / "page1");
    EXPECT_EQ(std::string(1, c.handle) + answers[0].substr(1), page1.Row(16, 18, static_cast<int>(answers[0].size())))
        << c.typed;
    EXPECT_EQ("AB", page1.Row(17, 18, 2));
    StateDump page2 = ReadDump(dir / "page2");
    EXPECT_EQ("Morva VGA/ANSI artist application", page2.Row(3, 1, 33)) << c.typed;
    EXPECT_EQ(answers[14], page2.Row(6, 57, static_cast<int>(answers[14].size())));
  }
}

TEST_F(Applicant, ViewerWithAnUnknownKindShowsOnlyTheCommonPage) {
  std::vector<std::string> fields = SampleAnswers("u");
  fields.push_back("Artist");
  WriteRecord(dir / "odd.APP", fields);
  RunResult r = Run("text odd.APP\nkey Enter\ndump page1\nkey PgDn\ndump page2\nkey Esc\n", {"/VIEW"});
  ASSERT_EQ(0, r.status) << r.err;
  StateDump page1 = ReadDump(dir / "page1");
  for (int row = 1; row <= 14; ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(0, page1.Char(col, row)) << col << "," << row;
  EXPECT_EQ("Handle", page1.Row(16, 8, 6));
  StateDump page2 = ReadDump(dir / "page2");
  EXPECT_EQ(0, page2.Char(1, 3));
  EXPECT_EQ(fields[19], page2.Row(13, 2, static_cast<int>(fields[19].size())));
}

TEST_F(Applicant, ViewerWithAnEmptyPathShowsTheCreditsOnBlue) {
  RunResult r = Run("key Enter\nat-exit dump end\n", {"/view", "ignored"});
  ASSERT_EQ(0, r.status) << r.err;
  StateDump end = ReadDump(dir / "end");
  EXPECT_EQ(0x1F, end.Attr(1, 1));
  EXPECT_EQ(0x1F, end.Attr(80, 25));
  EXPECT_EQ(23, end.Number("cursor_row"));
}

// A file longer than a record views as its first 2000 bytes (its failures are in
// file_failures_e2e_test.cpp).
TEST_F(Applicant, ViewerShowsTheFirstRecordOfALongerFile) {
  WriteRecord(dir / "long.APP", {"Longer", "LG"}, 2001);
  RunResult r = Run("text long.APP\nkey Enter\ndump page1\nkey Esc\n", {"/VIEW"});
  ASSERT_EQ(0, r.status) << r.err;
  StateDump page1 = ReadDump(dir / "page1");
  ASSERT_TRUE(page1.ok);
  EXPECT_EQ("Handle", page1.Row(16, 8, 6));
  EXPECT_EQ("Longer", page1.Row(16, 18, 6));
}

TEST_F(Applicant, OtherArgumentsOpenTheMenu) {
  for (const char* arg : {"/View", "/VIEWX", "view"}) {
    RunResult r = Run("dump m\nkey Esc\n", {arg});
    ASSERT_EQ(0, r.status);
    EXPECT_EQ(0x13, ReadDump(dir / "m").Number("mode")) << arg;
  }
}

}  // namespace
