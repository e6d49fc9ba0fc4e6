#include <algorithm>

#include "app_file.h"
#include "commands.h"
#include "form_questions.h"
#include "text.h"

namespace {

// One page: questions beside their answer are lined up; a question the form asks on a
// line of its own is followed by its answer lines, indented, as on the form.
std::string ShowPage(const AppFile& file, const FormQuestions& questions, int page) {
  size_t width = 0;
  for (const FormQuestion& question : questions.fields)
    if (question.page == page && !question.above) width = std::max(width, TextWidth(Utf8FromCp437(question.text)));

  std::string out = "Page " + std::to_string(page) + " of 2\n";
  const FormQuestion* asked = nullptr;
  for (const FormQuestion& question : questions.fields) {
    if (question.page != page) continue;
    std::string text = Utf8FromCp437(question.text);
    std::string answer = Utf8FromCp437(FieldBytes(file.record.fields[question.field - 1]));
    if (question.above) {
      if (asked == nullptr || !asked->above || asked->text != question.text) out += "  " + text + " :\n";
      out += answer.empty() ? "\n" : "    " + answer + "\n";
    } else {
      std::string line = "  " + PadRight(text, width) + " : " + answer;
      if (answer.empty()) line.pop_back();
      out += line + "\n";
    }
    asked = &question;
  }
  return out;
}

}  // namespace

int ShowApplications(const std::vector<AppFile>& files) {
  std::string out;
  for (const AppFile* file : ApplicationsOnly(files)) {
    const FormQuestions& questions = QuestionsOfKind(file->kind);
    if (!out.empty()) out += "\n";
    out += PrintableName(file->path) + ": " + KindName(file->kind) + " application\n\n";
    out += ShowPage(*file, questions, 1) + "\n" + ShowPage(*file, questions, 2);
  }
  return WriteOut(out) ? 0 : 1;
}
