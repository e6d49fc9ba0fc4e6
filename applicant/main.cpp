/*
 * Answers help and version requests with this program's own usage text. Otherwise it hands the
 * arguments to RunProgram, with ApplicantMain as the program and ResetApplicant as its reset.
 */
#include "command_help.h"
#include "entry.h"
#include "program_help.h"
#include "run_program.h"

namespace {

constexpr const char kOwnHelp[] =
    "Usage: applicant [/VIEW]\n"
    "The Morva group's membership application: a title menu, then a two-page form for\n"
    "artists, coders or musicians, saved as a 2000-byte record in the current folder, named\n"
    "after the abbreviation and the kind (KR-art.APP). With /VIEW (or /view), the viewer of\n"
    "saved .APP files, which asks for the file's name.\n"
    "\n"
    "Keys: in the menu, Left and Right choose the kind, Enter opens its form and Esc ends;\n"
    "in a form, Enter takes an answer (the last one saves), Backspace deletes, PgDn goes to\n"
    "page 2, PgUp back to page 1, Esc leaves the form unsaved; in the viewer, PgDn and PgUp\n"
    "turn the page and Esc (or Alt+Z) ends.\n";

}  // namespace

int main(int argc, char** argv) {
  int status;
  // When AnswerHelpOrVersion takes the arguments, the status it reports is returned and the
  // program itself never starts.
  if (AnswerHelpOrVersion(argc, argv, "applicant", ProgramHelp(kOwnHelp).c_str(), &status)) return status;
  return RunProgram(argc, argv, "applicant", ApplicantMain, ResetApplicant);
}
