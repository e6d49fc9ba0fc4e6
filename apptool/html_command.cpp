// The whole inbox as one HTML page, for a browser: a table of the applications, each
// linked to its answers below. Everything is in the page (no script, no other file);
// every text is escaped, and the code page's pictures for control bytes are characters.
#include <string>
#include <vector>

#include "app_file.h"
#include "commands.h"
#include "form_questions.h"
#include "text.h"
#include "version.h"

namespace {

// The head is left open: WriteHtmlPage appends the title and the closing </head> after it. The
// pre-wrap, monospace rules keep answers' spacing and line breaks as stored.
constexpr const char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<style>\n"
    "body { font-family: sans-serif; margin: 1em 2em; color: #111; background: #fff; }\n"
    "table { border-collapse: collapse; }\n"
    "th, td { border: 1px solid #bbb; padding: 0.2em 0.6em; text-align: left; vertical-align: top; }\n"
    "th { background: #e8ecf4; }\n"
    "section { border-top: 3px solid #24508c; margin-top: 2em; }\n"
    "dl { display: grid; grid-template-columns: minmax(12em, max-content) 1fr; gap: 0.2em 1em; }\n"
    "dt { color: #444; }\n"
    "dd { margin: 0; font-family: 'DejaVu Sans Mono', monospace; white-space: pre-wrap; }\n"
    ".answer { font-family: 'DejaVu Sans Mono', monospace; white-space: pre-wrap; }\n"
    "</style>\n";

// Field numbers are 1-based, so field 1 is fields[0]. The bytes are cut at the first zero, turned
// into code page 437 pictures, then escaped, in that order, so no answer byte can open a tag.
std::string Answer(const AppFile& file, int field) {
  return HtmlText(Utf8FromCp437(FieldBytes(file.record.fields[field - 1])));
}

// Goes through every question of the file's kind in form order and keeps those on the given page,
// one term and description pair each; a page with no questions still gives an empty list.
std::string Page(const AppFile& file, int page) {
  const FormQuestions& questions = QuestionsOfKind(file.kind);
  std::string out = "<h3>Page " + std::to_string(page) + "</h3>\n<dl>\n";
  for (const FormQuestion& question : questions.fields) {
    if (question.page != page) continue;
    out += "<dt>" + HtmlText(Utf8FromCp437(FieldName(questions, question.field))) + "</dt><dd>" +
           Answer(file, question.field) + "</dd>\n";
  }
  return out + "</dl>\n";
}

}  // namespace

int WriteHtmlPage(const std::vector<AppFile>& selected) {
  // Files that are no applications are reported on standard error here and left out, so the table,
  // the count and the anchors number only applications.
  std::vector<const AppFile*> files = ApplicationsOnly(selected);
  const FormQuestions& common = QuestionsOfKind(ArtistKind);  // page 1 is the same for every kind
  constexpr int kHandle = 1, kAbbreviation = 2, kRealName = 3;
  // Column heads are the question texts at index field-1, escaped like the answers.
  auto heading = [&common](int field) { return HtmlText(Utf8FromCp437(common.fields[field - 1].text)); };

  std::string count = std::to_string(files.size()) + (files.size() == 1 ? " application" : " applications");
  std::string out = kHead;
  out += "<title>Applications (" + std::to_string(files.size()) + ")</title>\n</head>\n<body>\n";
  out += "<h1>Applications</h1>\n<p>" + count + ", written by apptool " + HtmlText(MorvaVersion()) + ".</p>\n";
  // With no applications the table is left out, but the page and its count of 0 are still written.
  if (!files.empty()) {
    out += "<table>\n<tr><th>File</th><th>Kind</th><th>" + heading(kHandle) + "</th><th>" + heading(kRealName) +
           "</th><th>" + heading(kAbbreviation) + "</th><th>Modified</th></tr>\n";
    for (size_t i = 0; i < files.size(); ++i) {
      const AppFile& file = *files[i];
      // Row i links to "#a" plus i+1, the id of the section written for the same file below, so
      // the first file's row points at "a1".
      out += "<tr><td><a href=\"#a" + std::to_string(i + 1) + "\">" + HtmlText(PrintableName(file.path)) +
             "</a></td><td>" + KindName(file.kind) + "</td><td class=\"answer\">" + Answer(file, kHandle) +
             "</td><td class=\"answer\">" + Answer(file, kRealName) + "</td><td class=\"answer\">" +
             Answer(file, kAbbreviation) + "</td><td>" + LocalTimeText(file.modified) + "</td></tr>\n";
    }
    out += "</table>\n";
  }
  for (size_t i = 0; i < files.size(); ++i) {
    const AppFile& file = *files[i];
    out += "<section id=\"a" + std::to_string(i + 1) + "\">\n<h2>" + HtmlText(PrintableName(file.path)) + "</h2>\n";
    out += "<p>" + std::string(KindName(file.kind)) + " application, modified " + LocalTimeText(file.modified) +
           "</p>\n";
    out += Page(file, 1) + Page(file, 2) + "</section>\n";
  }
  out += "</body>\n</html>\n";
  // Returns 1 when standard output could not be written in full, else 0.
  return WriteOut(out) ? 0 : 1;
}
