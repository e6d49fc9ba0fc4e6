#include "form_questions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crunched_screen.h"
#include "form_layout.h"
#include "screens.h"
#include "vga.h"

namespace {

// The screens are decoded into the emulated text page, as the viewer draws them.
void DrawScreen(const CrunchedScreen& screen, uint16_t destination) {
  DrawCrunchedScreen(screen.data, destination, screen.length);
}

void DrawPage(AppKind kind, int page) {
  std::memset(TextBuffer(), 0, kTextPageSize);
  KindScreens screens = ScreensOfKind(kind);
  if (page == 1) {
    DrawScreen(*screens.header, 0);
    DrawScreen(CommonFormScreen, 160);
  } else {
    DrawScreen(*screens.page2, 160);
  }
}

uint8_t CellChar(int column, int row) {
  return TextBuffer()[((row - 1) * static_cast<int>(kTextColumns) + column - 1) * 2];
}

// The text of columns first to last of a row, without the blanks around it and the
// colon that ends a question.
std::string Question(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    uint8_t c = CellChar(column, row);
    text += static_cast<char>(c == 0 ? ' ' : c);
  }
  auto trim = [&text] {
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
  };
  trim();
  if (!text.empty() && text.back() == ':') {
    text.pop_back();
    trim();
  }
  return text;
}

// The column after the last "]" left of `column` on a row: where the text that belongs
// to a bracket at `column` can start.
int StartAfterBracket(int row, int column) {
  int start = 1;
  for (int c = 1; c < column; ++c)
    if (CellChar(c, row) == ']') start = c + 1;
  return start;
}

[[noreturn]] void ScreenFault(AppKind kind, int field, const char* what) {
  std::fprintf(stderr, "apptool: form screen of kind %d, field %d: %s\n", kind, field, what);
  std::exit(70);
}

FormQuestion ReadQuestion(AppKind kind, int page, const FieldPlace& place) {
  FormQuestion question;
  question.field = place.field;
  question.page = page;
  int bracket = place.column - 1;
  if (CellChar(bracket, place.row) != '[') ScreenFault(kind, place.field, "no bracket before the field");

  question.text = Question(place.row, StartAfterBracket(place.row, bracket), bracket - 1);
  if (!question.text.empty()) return question;

  // Nothing beside the bracket: the question stands above it, over any further answer
  // lines of the same question.
  question.above = true;
  int row = place.row - 1;
  while (row >= 1 && CellChar(bracket, row) == '[') --row;
  if (row < 1) ScreenFault(kind, place.field, "no question beside or above the bracket");
  int start = StartAfterBracket(row, bracket);
  int end = static_cast<int>(kTextColumns);
  for (int c = bracket + 1; c <= end; ++c)
    if (CellChar(c, row) == '[') end = c - 1;
  question.text = Question(row, start, end);
  if (question.text.empty()) ScreenFault(kind, place.field, "no question beside or above the bracket");
  return question;
}

FormQuestions ReadQuestions(AppKind kind) {
  FormQuestions questions;
  DrawPage(kind, 1);
  for (const FieldPlace& place : kPage1Fields) questions.fields[place.field - 1] = ReadQuestion(kind, 1, place);
  DrawPage(kind, 2);
  for (const FieldPlace& place : kPage2Fields) questions.fields[place.field - 1] = ReadQuestion(kind, 2, place);
  return questions;
}

}  // namespace

const FormQuestions& QuestionsOfKind(AppKind kind) {
  static const FormQuestions kinds[3] = {ReadQuestions(ArtistKind), ReadQuestions(CoderKind),
                                         ReadQuestions(MusicianKind)};
  return kinds[kind];
}

std::string FieldName(const FormQuestions& questions, int field) {
  const std::string& text = questions.fields[field - 1].text;
  int line = 0, lines = 0;
  for (const FormQuestion& other : questions.fields) {
    if (other.text != text) continue;
    ++lines;
    if (other.field <= field) ++line;
  }
  if (lines == 1) return text;
  return text + " (line " + std::to_string(line) + ")";
}
