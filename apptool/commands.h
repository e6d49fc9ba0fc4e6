// The commands of apptool. Each returns the exit status: 0 when every file was read,
// 1 when some were not (each problem reported on standard error, naming the file).
#pragma once
#include <string>
#include <vector>

// A table of the applications in the given folders (their .APP files, by name) and
// files; none given: the current folder.
int ListApplications(const std::vector<std::string>& paths);
// Every answer of one application under its question, page by page.
int ShowApplication(const std::string& path);

enum class ExportFormat { Json, Csv };
// One record per application, fields named after the questions.
int ExportApplications(ExportFormat format, const std::vector<std::string>& paths);

// "apptool: PATH: REASON" on standard error.
void ReportProblem(const std::string& path, const std::string& reason);
// Writes text to standard output; false when it could not be written.
bool WriteOut(const std::string& text);
