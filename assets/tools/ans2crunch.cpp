// ans2crunch: turns an ANSI art file into a run-length text screen.
//
//   ans2crunch --name NAME [--dest-row N] [--rows A-B] [--exact] IN.ans OUT.cpp
//       writes OUT.cpp defining `const CrunchedScreen NAME`
//   ans2crunch --check [--dest-row N] [--rows A-B] [--exact] IN.ans...
//       only reports: what does not fit, and the length each screen would have
//
// --dest-row is the row the screen is drawn from (1 for offset 0, 2 for offset 160);
// --rows the rows it may write (default: the destination row to 25); --exact keeps
// every cell's whole attribute, also what its glyph does not show (the foreground of a
// blank), as for a text page saved with `ans` that is to come back byte for byte.
// Every problem is printed with its input line; any error makes the exit status 1.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "ansi_convert.h"
#include "command_help.h"

namespace {

constexpr const char kHelp[] =
    "Usage: ans2crunch --name NAME [--dest-row N] [--rows A-B] [--exact] IN.ans OUT.cpp\n"
    "  or:  ans2crunch --check [--dest-row N] [--rows A-B] [--exact] IN.ans...\n"
    "Turns an ANSI art file into a run-length text screen for the programs (a C++ source\n"
    "defining `const CrunchedScreen NAME`), or with --check only reports, and says what does\n"
    "not fit: lines past 80 columns, rows outside the allowed range, iCE-colour backgrounds.\n"
    "\n"
    "Options:\n"
    "  --name NAME    the name of the screen in OUT.cpp\n"
    "  --check        write nothing: report the problems and each screen's length\n"
    "  --dest-row N   the row the screen is drawn from (1 for offset 0, 2 for offset 160;\n"
    "                 default 1)\n"
    "  --rows A-B     the rows it may write (default: the destination row to 25)\n"
    "  --exact        keep every cell's whole attribute, also what its glyph does not show\n"
    "                 (as a text page saved with the scripts' ans needs to come back byte for\n"
    "                 byte); without it, the shortest screen that looks the same\n"
    "  --help         show this help and end\n"
    "  --version      show the version and end\n"
    "\n"
    "Exit status:\n"
    "  0  every file converted (or, with --check, fits)\n"
    "  1  a file could not be read or written, or does not fit; each problem is printed\n"
    "     with its input line\n"
    "  2  a usage error\n";

int Usage() {
  std::cerr << "usage: ans2crunch --name NAME [--dest-row N] [--rows A-B] [--exact] IN.ans OUT.cpp\n"
               "       ans2crunch --check [--dest-row N] [--rows A-B] [--exact] IN.ans...\n";
  return 2;
}

bool ParseInt(const std::string& s, int* out) {
  if (s.empty() || s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = std::stoi(s);
  return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  int status;
  if (AnswerHelpOrVersion(argc, argv, "ans2crunch", kHelp, &status)) return status;
  std::string name;
  bool check = false;
  bool rowsGiven = false;
  ansi::ConvertOptions options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--name") {
      if (!value(&name)) return Usage();
    } else if (a == "--check") {
      check = true;
    } else if (a == "--exact") {
      options.exactAttributes = true;
    } else if (a == "--dest-row") {
      if (!value(&v) || !ParseInt(v, &options.destRow)) return Usage();
    } else if (a == "--rows") {
      auto dash = std::string::npos;
      if (!value(&v) || (dash = v.find('-')) == std::string::npos ||
          !ParseInt(v.substr(0, dash), &options.firstRow) || !ParseInt(v.substr(dash + 1), &options.lastRow))
        return Usage();
      rowsGiven = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  if (!rowsGiven) {
    options.firstRow = options.destRow;
    options.lastRow = ansi::kScreenRows;
  }
  if (check ? files.empty() : (name.empty() || files.size() != 2)) return Usage();

  std::vector<std::string> inputs(files.begin(), check ? files.end() : files.begin() + 1);
  bool failed = false;
  for (const std::string& in : inputs) {
    std::vector<uint8_t> data;
    if (!ReadFile(in, &data)) {
      std::cerr << in << ": error: cannot read the file\n";
      failed = true;
      continue;
    }
    ansi::Conversion conv = ansi::ConvertAnsi(data, options);
    for (const auto& d : conv.diagnostics) std::cerr << ansi::FormatDiagnostic(in, d) << "\n";
    if (conv.Failed()) {
      failed = true;
      continue;
    }
    if (check) {
      std::cout << in << ": " << conv.bytes.size() << " bytes from row " << options.destRow
                << ", fits rows " << options.firstRow << "-" << options.lastRow << "\n";
      continue;
    }
    // Write beside the target and rename, so a failed run never leaves a partial file.
    const std::string& out = files[1];
    std::string tmp = out + ".tmp";
    {
      std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
      f << ansi::GenerateScreenSource(name, conv.bytes, in.substr(in.find_last_of('/') + 1));
      if (!f.good()) {
        std::cerr << tmp << ": error: cannot write the file\n";
        return 1;
      }
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) {
      std::cerr << out << ": error: cannot write the file\n";
      return 1;
    }
  }
  return failed ? 1 : 0;
}
