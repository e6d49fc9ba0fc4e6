#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "app_file.h"
#include "commands.h"
#include "form_layout.h"
#include "form_questions.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;

bool HasAppExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".APP";
}

// The .APP files of a folder, sorted by name (byte order); false when it cannot be read.
bool FolderEntries(const std::string& folder, bool bare, std::vector<std::string>* paths) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  std::vector<std::string> names;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    if (HasAppExtension(name)) names.push_back(name);
  }
  if (error) {
    ReportProblem(folder, error.message());
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    paths->push_back(bare ? name : folder + (folder.back() == '/' ? "" : "/") + name);
  return true;
}

std::string Heading(const std::string& question) {
  std::string text = question;
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Utf8FromCp437(text);
}

std::string LocalTime(time_t time) {
  struct tm local;
  char text[32];
  if (localtime_r(&time, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
    return "?";
  return text;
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

int ListApplications(const std::vector<std::string>& arguments) {
  int status = 0;
  std::vector<std::string> paths;
  if (arguments.empty() && !FolderEntries(".", true, &paths)) status = 1;
  for (const std::string& argument : arguments) {
    std::error_code error;
    if (fs::is_directory(argument, error)) {
      if (!FolderEntries(argument, false, &paths)) status = 1;
    } else {
      paths.push_back(argument);
    }
  }

  const FormQuestions& common = QuestionsOfKind(ArtistKind);  // page 1 is the same for every kind
  constexpr int kHandle = 1, kAbbreviation = 2, kRealName = 3;
  std::vector<Row> rows;
  rows.push_back({{"FILE", "KIND", Heading(common.fields[kHandle - 1].text),
                   Heading(common.fields[kRealName - 1].text), Heading(common.fields[kAbbreviation - 1].text),
                   "MODIFIED"},
                  ""});
  for (const std::string& path : paths) {
    AppFile file = ReadAppFile(path);
    std::string name = PrintableName(path);
    switch (file.verdict) {
      case FileVerdict::Unreadable:
        ReportProblem(path, file.reason);
        status = 1;
        break;
      case FileVerdict::NotAnApplication:
        rows.push_back({{name}, file.reason});
        break;
      case FileVerdict::Readable: {
        auto answer = [&file](int field) { return Cell(file.record.fields[field - 1], field); };
        rows.push_back({{name, KindName(file.kind), answer(kHandle), answer(kRealName), answer(kAbbreviation),
                         LocalTime(file.modified)},
                        ""});
        break;
      }
    }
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
  if (!WriteOut(out)) status = 1;
  return status;
}
