/*
 * Exports the applications among the selected files as JSON or CSV, with each answer turned from
 * code page 437 into UTF-8. JSON writes one object per application, holding its file, its kind and
 * an entry per FieldName. CSV builds its columns first with CsvColumns, and a row leaves a cell
 * empty where its kind has no such column.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app_file.h"
#include "commands.h"
#include "form_questions.h"
#include "text.h"

namespace {

std::string Answer(const AppFile& file, int field) {
  return Utf8FromCp437(FieldBytes(file.record.fields[field - 1]));
}

std::string JsonRecord(const AppFile& file) {
  const FormQuestions& questions = QuestionsOfKind(file.kind);
  std::string out = "  {\n    \"file\": " + JsonString(PrintableName(file.path)) +
                    ",\n    \"kind\": " + JsonString(KindName(file.kind));
  for (const FormQuestion& question : questions.fields)
    out += ",\n    " + JsonString(Utf8FromCp437(FieldName(questions, question.field))) + ": " +
           JsonString(Answer(file, question.field));
  return out + "\n  }";
}

// The columns: the file, its kind, then every field's question for the kinds that are
// there, field by field; kinds that ask a field alike share its column.
struct Column {
  std::string name;
  int field;
  bool kinds[3];
};

std::vector<Column> CsvColumns(const std::vector<const AppFile*>& files) {
  bool present[3] = {false, false, false};
  for (const AppFile* file : files) present[file->kind] = true;
  std::vector<Column> columns;
  // Fields 1-14 take their names from the artist form and get one column each, filled for every
  // kind.
  for (int field = 1; field <= 14; ++field)
    columns.push_back({Utf8FromCp437(FieldName(QuestionsOfKind(ArtistKind), field)), field, {true, true, true}});
  for (int field = 15; field <= 24; ++field) {
    // The search for a shared column starts at this field's first column, so only a same-named
    // column of the same field merges, e.g. two kinds asking field 17 alike; a column of field 16
    // with that name stays apart.
    size_t first = columns.size();
    for (int kind = 0; kind < 3; ++kind) {
      if (!present[kind]) continue;
      std::string name = Utf8FromCp437(FieldName(QuestionsOfKind(static_cast<AppKind>(kind)), field));
      auto same = std::find_if(columns.begin() + static_cast<ptrdiff_t>(first), columns.end(),
                               [&name](const Column& c) { return c.name == name; });
      // same takes the iterator insert returns, so it stays valid for the mark below.
      if (same == columns.end()) same = columns.insert(columns.end(), {name, field, {false, false, false}});
      same->kinds[kind] = true;
    }
  }
  return columns;
}

std::string CsvTable(const std::vector<const AppFile*>& files) {
  std::vector<Column> columns = CsvColumns(files);
  std::string out = "file,kind";
  for (const Column& column : columns) out += "," + CsvField(column.name);
  out += "\r\n";
  for (const AppFile* entry : files) {
    const AppFile& file = *entry;
    out += CsvField(PrintableName(file.path)) + "," + KindName(file.kind);
    for (const Column& column : columns) out += "," + (column.kinds[file.kind] ? CsvField(Answer(file, column.field)) : "");
    out += "\r\n";
  }
  return out;
}

}  // namespace

int ExportApplications(ExportFormat format, const std::vector<AppFile>& selected) {
  std::vector<const AppFile*> files = ApplicationsOnly(selected);
  std::string out;
  if (format == ExportFormat::Json) {
    out = "[";
    // The first record follows the bracket on a new line and the rest follow a comma; with no
    // applications the output is "[]" and a newline.
    for (size_t i = 0; i < files.size(); ++i) out += (i == 0 ? "\n" : ",\n") + JsonRecord(*files[i]);
    out += files.empty() ? "]\n" : "\n]\n";
  } else {
    out = CsvTable(files);
  }
  return WriteOut(out) ? 0 : 1;
}
