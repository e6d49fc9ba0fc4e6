// What a form saves, key by key: a table of keystroke sequences typed from the title
// menu and the exact 2000 bytes each leaves in each file, played in the headless
// frontend and in a terminal (a pseudo-terminal whose output libvterm parses). Each
// application starts from an empty record, a shorter answer typed over a longer one ends
// with a zero after it, and extended keys other than PgUp and PgDn do nothing in a
// field; their neighbours (Enter on an untouched field, PgUp/PgDn and their zero,
// Backspace, one- and no-letter abbreviations) keep working as before. A record made
// elsewhere, with older tails and zeros in it, still views as it always did.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "pty_terminal.h"

namespace {

using namespace std::string_literals;

const std::string kApplicant = APPLICANT_BINARY;

std::string Repeat(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line;
  return s;
}
const std::string kEnter = "key Enter\n";

// One saved record: its file name ("" for standard output, where an empty name sends
// it) and the bytes of its fields (every field not given is 80 zeros).
struct Saved {
  std::string name;
  std::map<int, std::string> fields;
};

struct FormCase {
  const char* id;  // the test's name
  const char* what;
  // From the title menu, in the headless script's words; the menu's Escape ends the run.
  std::string keys;
  std::vector<Saved> saved;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.id; }

std::vector<FormCase> Cases() {
  return {
      {"AbandonedFormLeavesNothing",
       "an abandoned coder form leaves nothing in the artist form after it (the reported run)",
       "key Right\nkey Enter\ntext ABCDEFGHIJ\nkey Enter\nkey Esc\n"
       "key Left\nkey Enter\ntext Bob\nkey Enter\ntext BB\n" + Repeat(kEnter, 23),
       {{"BB-art.APP", {{1, "Bob"}, {2, "BB"}, {25, "artist"}}}}},
      {"SavedThenAnotherKind", "a saved application, then one of another kind that skips most fields",
       "key Enter\ntext Kermit\nkey Enter\ntext KR\nkey Enter\ntext Karl Ree\nkey Enter\n" + Repeat(kEnter, 11) +
           "text 12\nkey Enter\n" + Repeat(kEnter, 8) + "text bye\nkey Enter\n" +
           "key Right\nkey Enter\ntext Jo\nkey Enter\ntext JO\nkey Enter\n" + Repeat(kEnter, 22),
       {{"KR-art.APP", {{1, "Kermit"}, {2, "KR"}, {3, "Karl Ree"}, {15, "12"}, {24, "bye"}, {25, "artist"}}},
        {"JO-cod.APP", {{1, "Jo"}, {2, "JO"}, {25, "coder"}}}}},
      {"OneLetterAbbreviationAfterAbandonedForm",
       "after a form abandoned with a two-letter abbreviation, a one-letter one names the file with that letter alone",
       "key Enter\nkey Enter\ntext AB\nkey Enter\ntext lost\nkey Esc\n"
       "key Right\nkey Enter\ntext Cy\nkey Enter\ntext C\nkey Enter\n" + Repeat(kEnter, 22),
       {{"C", {{1, "Cy"}, {2, "C"}, {25, "coder"}}}}},
      {"ShorterAbbreviationWithinOneForm",
       "an abbreviation typed over within one form, shorter: the zero after it leaves one letter",
       "key Enter\nkey Enter\ntext AB\nkey Enter\nkey PgDn\nkey PgUp\nkey Enter\ntext D\nkey Enter\n" +
           Repeat(kEnter, 22),
       {{"D", {{2, "D\0"s}, {25, "artist"}}}}},
      {"AbandonedAbbreviationIsGone",
       "an abandoned form's abbreviation is gone: no name, the record to standard output",
       "key Enter\nkey Enter\ntext ZX\nkey Enter\nkey PgDn\ntext oils\nkey Enter\nkey Esc\n"
       "key Right\nkey Right\nkey Enter\n" + Repeat(kEnter, 24),
       {{"", {{25, "muso"}}}}},
      // Page 1, page 2, back to page 1 with PgUp, and on: Enter on an untouched field keeps
      // what this applicant typed; Enter after a shorter answer, and PgDn, end it with a
      // zero; a full field ignores PgDn.
      {"MovingBetweenPagesKeepsAnswers",
       "moving between pages keeps this applicant's answers; shorter ones end with a zero",
       "key Enter\ntext Smith\nkey Enter\ntext AB\nkey Enter\ntext Jones\nkey PgDn\n"
       "text 1234\nkey PgDn\nkey Enter\ntext 99\nkey PgUp\n"
       "text Li\nkey Enter\nkey Enter\ntext Al\nkey PgDn\n"
       "key Enter\nkey Enter\n" + Repeat(kEnter, 8),
       {{"AB-art.APP", {{1, "Li\0th"s}, {2, "AB"}, {3, "Al\0es"s}, {15, "1234"}, {16, "99"}, {25, "artist"}}}}},
      {"ExtendedKeysDoNothingBackspaceCorrects", "extended keys inside a field do nothing; Backspace corrects",
       "key Enter\ntext Bob\nkey Left\nkey Home\nkey End\nkey Del\nkey Up\nkey Ins\nkey F1\nkey Right\nkey Down\n"
       "text by\nkey Enter\ntext KX\nkey Backspace\ntext R\nkey Enter\ntext Ann\n" + Repeat("key Backspace\n", 4) +
           "text Eve\nkey Enter\n" + Repeat(kEnter, 21),
       {{"KR-art.APP", {{1, "Bobby"}, {2, "KR"}, {3, "Eve"}, {25, "artist"}}}}},
  };
}

std::string Record(const Saved& s) {
  std::string record(2000, '\0');
  for (const auto& [n, bytes] : s.fields) record.replace(static_cast<size_t>(n - 1) * 80, bytes.size(), bytes);
  return record;
}

std::string Visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

// "" when the bytes are the record; else the fields that differ, up to their last nonzero byte.
std::string RecordDifferences(const std::string& got, const std::string& want) {
  if (got.size() != want.size()) return std::to_string(got.size()) + " bytes, not " + std::to_string(want.size());
  std::string out;
  for (int n = 1; n <= 25; ++n) {
    std::string g = got.substr(static_cast<size_t>(n - 1) * 80, 80),
                w = want.substr(static_cast<size_t>(n - 1) * 80, 80);
    if (g == w) continue;
    auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of('\0') + 1); };
    out +=
        "field " + std::to_string(n) + " holds \"" + Visible(trimmed(g)) + "\", not \"" + Visible(trimmed(w)) + "\"; ";
  }
  return out;
}

std::string FileBytes(const std::string& path) {
  std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

// The files a run left, its own (.script, .stdout, .stderr) aside.
std::set<std::string> SavedNames(const TempDir& dir) {
  std::set<std::string> names;
  for (const std::string& e : Entries(dir.path()))
    if (e[0] != '.') names.insert(e);
  return names;
}

void ExpectSaved(const FormCase& c, const TempDir& dir, const std::string& out, bool checkStandardOutput) {
  std::set<std::string> expected;
  for (const Saved& s : c.saved) {
    if (s.name.empty()) {
      if (checkStandardOutput) {
        EXPECT_EQ("", RecordDifferences(out, Record(s))) << "standard output";
      }
      continue;
    }
    expected.insert(s.name);
    EXPECT_EQ("", RecordDifferences(FileBytes(dir / s.name), Record(s))) << s.name;
  }
  EXPECT_EQ(expected, SavedNames(dir));
}

class FormSaves : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormSaves, Headless) {
  const FormCase& c = GetParam();
  SCOPED_TRACE(c.what);
  TempDir dir;
  RunResult r = RunHeadless(kApplicant, {}, c.keys + "key Esc\n", dir.path());
  ASSERT_EQ(0, r.status) << r.err;
  ExpectSaved(c, dir, r.out, true);
}

// The bytes a terminal sends for the script's keys.
std::string TerminalBytes(const std::string& key) {
  static const std::map<std::string, std::string> kKeys = {
      {"Enter", "\r"},    {"Esc", "\x1b"},     {"Backspace", "\x7f"}, {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"},
      {"Left", "\x1b[D"}, {"Right", "\x1b[C"}, {"Up", "\x1b[A"},      {"Down", "\x1b[B"},  {"Home", "\x1b[H"},
      {"End", "\x1b[F"},  {"Ins", "\x1b[2~"},  {"Del", "\x1b[3~"},    {"F1", "\x1bOP"},
  };
  auto k = kKeys.find(key);
  return k == kKeys.end() ? "" : k->second;
}

// The terminal's rows, for a failure's message.
std::string Screen(const PtyTerminal& t) {
  std::string rows;
  for (int row = 1; row <= t.rows(); ++row) rows += t.RowText(row) + "\n";
  return rows;
}

// Whether a form page is up (its footer). The title menu is a picture, sent as sixels:
// the terminal frontend draws no picture over a text page.
bool FormShown(PtyTerminal& t) { return t.RowText(24).find("infoform") != std::string::npos; }
const char kSixelStart[] = "\x1bP";

// Waits until the program has sent a picture since `seen` was last emptied.
bool WaitForPicture(PtyTerminal& t, std::string* seen) {
  return t.WaitFor([&] {
    *seen += t.TakeNew();
    return seen->find(kSixelStart) != std::string::npos;
  });
}

// Types the keys as a user at the terminal. A lone Escape counts only once nothing has
// followed it for a moment, so the bytes after it wait until the screen shows that it
// was taken: in the table every Escape abandons the run's first form, so the form is up
// before it and the menu's picture comes after it.
void TypeInTerminal(PtyTerminal& t, const std::string& keys) {
  std::istringstream lines(keys);
  std::string line, pending;
  while (std::getline(lines, line)) {
    if (line.rfind("text ", 0) == 0) {
      pending += line.substr(5);
      continue;
    }
    ASSERT_EQ(0u, line.rfind("key ", 0)) << line;
    std::string key = line.substr(4), bytes = TerminalBytes(key);
    ASSERT_FALSE(bytes.empty()) << "no terminal bytes for " << key;
    if (key != "Esc") {
      pending += bytes;
      continue;
    }
    t.Send(pending);
    pending.clear();
    ASSERT_TRUE(t.WaitFor([&] { return FormShown(t); })) << "no form before Escape: " << t.RowText(24);
    t.TakeNew();  // what came before the Escape
    std::string seen;
    t.Send(bytes);
    ASSERT_TRUE(WaitForPicture(t, &seen)) << "no menu after Escape: " << t.RowText(24);
  }
  t.Send(pending);
}

TEST_P(FormSaves, Terminal) {
  const FormCase& c = GetParam();
  SCOPED_TRACE(c.what);
  TempDir dir;
  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {}, dir.path(), {{"MORVA_TERM_GRAPHICS", "sixel"}}));
  std::string seen;
  ASSERT_TRUE(WaitForPicture(t, &seen));
  TypeInTerminal(t, c.keys);
  if (HasFatalFailure()) return;
  t.Send("\x1b");  // the menu's Escape: nothing follows it
  ASSERT_EQ(0, t.WaitExit()) << Screen(t);
  // Standard output is the terminal here, where the record shows as text.
  ExpectSaved(c, dir, "", false);
}

INSTANTIATE_TEST_SUITE_P(Table, FormSaves, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FormCase>& param) { return std::string(param.param.id); });

// ---- the viewer on a record with older tails and zeros ----

// A record as other programs (or older runs of this one) may have made it.
std::string RecordWithTails() {
  return Record({"",
                 {{1, "Bob\0DEFGHIJ"s},  // a zero ends the answer, the tail stays unseen
                  {2, "\0B"s},           // a zero first: nothing shows
                  {3, "Liith"},          // an older tail with no zero before it shows
                  {4, "Li\0th"s},
                  {15, "12\0"s},
                  {17, "ab\0cd"s},
                  {25, "artistic"}}});
}

struct ShownText {
  int page, row, column;
  const char* text;  // the answer, then the bracket's dots or its end as the screen had them
};
const ShownText kShown[] = {
    {1, 16, 18, "Bob."}, {1, 17, 18, "..]"},  {1, 18, 18, "Liith."},
    {1, 19, 18, "Li."},  {2, 6, 57, "12..]"}, {2, 8, 57, "ab."},
};

TEST(FormSavesViewer, ShowsOlderTailsAndZerosAsBefore) {
  TempDir dir;
  std::string record = RecordWithTails();
  {
    FILE* f = std::fopen((dir / "OLD.APP").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::fwrite(record.data(), 1, record.size(), f);
    std::fclose(f);
  }
  RunResult h =
      RunHeadless(kApplicant, {"/view"}, "text OLD.APP\nkey Enter\ndump p1\nkey PgDn\ndump p2\nkey Esc\n", dir.path());
  ASSERT_EQ(0, h.status) << h.err;
  StateDump pages[2] = {ReadDump(dir / "p1"), ReadDump(dir / "p2")};
  ASSERT_TRUE(pages[0].ok && pages[1].ok);
  for (const ShownText& s : kShown) {
    int length = static_cast<int>(std::string(s.text).size());
    EXPECT_EQ(s.text, pages[s.page - 1].Row(s.row, s.column, length)) << "headless row " << s.row;
  }

  PtyTerminal t(80, 25);
  ASSERT_TRUE(t.Start(kApplicant, {"/view"}, dir.path()));
  auto shows = [&](int page) {
    for (const ShownText& s : kShown) {
      if (s.page != page) continue;
      for (int i = 0; s.text[i]; ++i)
        if (t.Cell(s.column + i, s.row).codePoint != static_cast<uint32_t>(s.text[i])) return false;
    }
    return true;
  };
  ASSERT_TRUE(t.WaitForText(5, "ENTER PATH AND FILENAME"));
  t.Send("OLD.APP\r");
  EXPECT_TRUE(t.WaitFor([&] { return shows(1); })) << t.RowText(16) << "\n" << t.RowText(18);
  t.Send("\x1b[6~");
  EXPECT_TRUE(t.WaitFor([&] { return shows(2); })) << t.RowText(6) << "\n" << t.RowText(8);
  t.Send("\x1b");
  EXPECT_EQ(0, t.WaitExit());
}

}  // namespace
