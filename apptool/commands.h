// The commands of apptool, each over the files SelectFiles chose (selection.h). Each
// returns 0, or 1 when standard output could not be written. list shows every file as a
// row (one that is no application with its reason); the others take the applications and
// name each other file on standard error, as left out.
#pragma once
#include <string>
#include <vector>

#include "app_file.h"

// A table: file, kind, handle, real name, abbreviation, modification time.
int ListApplications(const std::vector<AppFile>& files);
// Every answer of each application under its question, page by page.
int ShowApplications(const std::vector<AppFile>& files);

enum class ExportFormat { Json, Csv };
// One record per application, fields named after the questions.
int ExportApplications(ExportFormat format, const std::vector<AppFile>& files);
// One self-contained HTML page of every application.
int WriteHtmlPage(const std::vector<AppFile>& files);

// The applications among the files; each other one named on standard error.
std::vector<const AppFile*> ApplicationsOnly(const std::vector<AppFile>& files);

// "apptool: PATH: REASON" on standard error.
void ReportProblem(const std::string& path, const std::string& reason);
// Writes text to standard output; false when it could not be written.
bool WriteOut(const std::string& text);
