// apptool: lists, shows and exports .APP files, the applications that applicant saves.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "text.h"

namespace {

constexpr const char* kUsage =
    "usage: apptool list [DIR|FILE...]\n"
    "       apptool show FILE\n"
    "       apptool export --json|--csv FILE...\n";

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "apptool: %s\n%s", PrintableName(problem).c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return UsageError("no command given");
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }

  std::vector<std::string> files;
  std::vector<std::string> options;
  bool optionsEnd = false;
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    if (!optionsEnd && argument == "--")
      optionsEnd = true;
    else if (!optionsEnd && argument.size() > 1 && argument[0] == '-')
      options.push_back(argument);
    else
      files.push_back(argument);
  }

  if (command == "list") {
    if (!options.empty()) return UsageError("unknown option " + options.front());
    return ListApplications(files);
  }
  if (command == "show") {
    if (!options.empty()) return UsageError("unknown option " + options.front());
    if (files.size() != 1) return UsageError("show takes one file");
    return ShowApplication(files.front());
  }
  if (command == "export") {
    if (options.size() != 1 || (options.front() != "--json" && options.front() != "--csv"))
      return UsageError("export takes one of --json and --csv");
    if (files.empty()) return UsageError("export needs at least one file");
    return ExportApplications(options.front() == "--json" ? ExportFormat::Json : ExportFormat::Csv, files);
  }
  return UsageError("unknown command " + command);
}
