// apptool: lists, shows, exports and pages .APP files, the applications that applicant
// saves.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command_help.h"
#include "commands.h"
#include "selection.h"
#include "text.h"

namespace {

constexpr const char kUsage[] =
    "Usage: apptool list [OPTIONS] [FILE|FOLDER...]\n"
    "  or:  apptool show [OPTIONS] [FILE|FOLDER...]\n"
    "  or:  apptool export --json|--csv [OPTIONS] [FILE|FOLDER...]\n"
    "  or:  apptool html [OPTIONS] [FILE|FOLDER...] > inbox.html\n";

// After the usage lines.
constexpr const char kDetails[] =
    "Reads the applications that applicant saves (.APP files): a folder means its .APP\n"
    "files, a file is read whatever its name; with none, the current folder.\n"
    "\n"
    "Commands:\n"
    "  list    a table: file, kind, handle, real name, abbreviation, modification time;\n"
    "          a file that is no application (or a subfolder, a link to nothing) is a row\n"
    "          with its reason\n"
    "  show    every answer of each application under its question, page by page\n"
    "  export  one record per application on standard output: --json (an array of\n"
    "          objects) or --csv (RFC 4180, a header row)\n"
    "  html    one self-contained HTML page of every application\n"
    "\n"
    "Options:\n"
    "  --json             export as JSON\n"
    "  --csv              export as CSV\n"
    "  --kind KIND        only applications of this kind: art, cod or mus\n"
    "  --since DATE       only files modified at or after DATE: YYYY-MM-DD or\n"
    "                     \"YYYY-MM-DD HH:MM[:SS]\", local time\n"
    "  --sort ORDER       name (the paths in byte order) or date (the oldest first);\n"
    "                     without it, as given, each folder's files by name\n"
    "  --help             show this help and end\n"
    "  --version          show the version and end\n"
    "Options may stand anywhere after the command, also as --name=VALUE; -- ends them.\n"
    "\n"
    "Exit status:\n"
    "  0  every file and folder was read (files that are no applications included)\n"
    "  1  some could not be read (missing, no permission, an error), each named on\n"
    "     standard error; or standard output could not be written\n"
    "  2  a usage error, with the usage on standard error\n";

// The problem may hold a command-line argument, so it goes through PrintableName before printing;
// the usage lines follow and the exit status is 2.
int UsageError(const std::string& problem) {
  std::fprintf(stderr, "apptool: %s\n%s", PrintableName(problem).c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Stays 0 unless a help or version answer sets it or SelectFiles finds a path it cannot read,
  // which sets 1.
  int status = 0;
  // When help or the version was asked for, the program ends with the status that call set, before
  // the command is checked.
  if (AnswerHelpOrVersion(argc, argv, "apptool", (std::string(kUsage) + kDetails).c_str(), &status)) return status;
  if (argc < 2) return UsageError("no command given");
  const std::string command = argv[1];
  if (command != "list" && command != "show" && command != "export" && command != "html")
    return UsageError("unknown command " + command);

  Selection selection;
  int formats = 0;
  ExportFormat format = ExportFormat::Json;
  std::vector<std::string> paths;
  bool optionsEnd = false;
  // An argument shorter than two bytes or not starting with '-' is a path, so a lone "-" is a path
  // too; after "--" every argument is one.
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      paths.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
      continue;
    }
    // A "--name=value" form is split at its first '=', so "--since=a=b" gives the name --since and
    // the value "a=b".
    std::string name = argument, value;
    const size_t eq = argument.find('=');
    const bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      name = argument.substr(0, eq);
      value = argument.substr(eq + 1);
    }
    // Each --json or --csv adds to formats and the last one sets the format; the check after the
    // loop turns two of them into a usage error.
    if (name == "--json" || name == "--csv") {
      if (command != "export") return UsageError(name + " is for export");
      if (inlineValue) return UsageError(name + " takes no value");
      format = name == "--json" ? ExportFormat::Json : ExportFormat::Csv;
      ++formats;
      continue;
    }
    if (name != "--kind" && name != "--since" && name != "--sort") return UsageError("unknown option " + name);
    // Without an inline value the next argument is taken whatever it looks like, so "--kind --csv"
    // gives --kind the value "--csv", which then fails to parse.
    if (!inlineValue) {
      if (i + 1 >= argc) return UsageError(name + " needs a value");
      value = argv[++i];
    }
    bool valid;
    if (name == "--kind") {
      AppKind kind;
      valid = ParseKind(value, &kind);
      // The value is stored even when parsing failed; the check below ends the run before it is
      // used.
      selection.kind = kind;
    } else if (name == "--since") {
      time_t since;
      valid = ParseSince(value, &since);
      selection.since = since;
    } else {
      valid = ParseSort(value, &selection.sort);
    }
    if (!valid) return UsageError("not a value of " + name + ": " + value);
  }
  // Only export needs a format, and exactly one: none or two gives exit status 2.
  if (command == "export" && formats != 1) return UsageError("export takes one of --json and --csv");

  std::vector<AppFile> files = SelectFiles(paths, selection, &status);
  int written;
  if (command == "list") written = ListApplications(files);
  else if (command == "show") written = ShowApplications(files);
  else if (command == "export") written = ExportApplications(format, files);
  else written = WriteHtmlPage(files);
  // A failure to write standard output (1) comes first; otherwise the status is 1 when some file
  // or folder could not be read, else 0.
  return written != 0 ? written : status;
}
