#include <algorithm>
#include <ctime>

#include "app_file.h"
#include "commands.h"
#include "form_layout.h"
#include "form_questions.h"
#include "text.h"

namespace {

std::string Heading(const std::string& question) {
  std::string text = question;
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Utf8FromCp437(text);
}

// An answer cut to the width the form gives it, so that a field without a zero byte
// does not stretch the table; "show" has the whole of it.
std::string Cell(const AppField& field, int number) {
  std::string bytes = FieldBytes(field);
  for (const FieldPlace& place : kPage1Fields) {
    if (place.field == number && bytes.size() > place.width)
      return Utf8FromCp437(bytes.substr(0, place.width - 1u)) + "\u2026";
  }
  return Utf8FromCp437(bytes);
}

struct Row {
  std::vector<std::string> cells;  // every column for an application, else the file alone
  std::string note;                // why a file is not an application
};

}  // namespace

int ListApplications(const std::vector<AppFile>& files) {

  const FormQuestions& common = QuestionsOfKind(ArtistKind);  // page 1 is the same for every kind
  constexpr int kHandle = 1, kAbbreviation = 2, kRealName = 3;
  std::vector<Row> rows;
  rows.push_back({{"FILE", "KIND", Heading(common.fields[kHandle - 1].text),
                   Heading(common.fields[kRealName - 1].text), Heading(common.fields[kAbbreviation - 1].text),
                   "MODIFIED"},
                  ""});
  for (const AppFile& file : files) {
    std::string name = PrintableName(file.path);
    if (file.verdict != FileVerdict::Readable) {
      rows.push_back({{name}, file.reason});
      continue;
    }
    auto answer = [&file](int field) { return Cell(file.record.fields[field - 1], field); };
    rows.push_back({{name, KindName(file.kind), answer(kHandle), answer(kRealName), answer(kAbbreviation),
                     LocalTimeText(file.modified)},
                    ""});
  }

  size_t columns = rows.front().cells.size();
  std::vector<size_t> widths(columns, 0);
  for (const Row& row : rows)
    for (size_t i = 0; i < row.cells.size(); ++i) widths[i] = std::max(widths[i], TextWidth(row.cells[i]));
  std::string out;
  for (const Row& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.cells.size(); ++i) {
      bool last = i + 1 == row.cells.size() && row.note.empty();
      line += last ? row.cells[i] : PadRight(row.cells[i], widths[i]) + "  ";
    }
    line += row.note;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return WriteOut(out) ? 0 : 1;
}
