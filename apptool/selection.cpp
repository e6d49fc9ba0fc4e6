/*
 * Parses the --kind, --since and --sort values and turns the path arguments into the read,
 * filtered and sorted files. SelectFiles expands each folder through FolderEntries, reads every
 * path with ReadAppFile, reports unreadable ones, keeps those Matches accepts and sorts last. A
 * folder or file that cannot be read sets *status to 1 without stopping the others.
 */
#include "selection.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "commands.h"

namespace {

namespace fs = std::filesystem;

// Compares the last four bytes case-insensitively, so "a.app" and "B.App" match, and a name under
// four bytes never does.
bool HasAppExtension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail == ".APP";
}

// The .APP entries of a folder (whatever they are: a subfolder or a link to nothing
// becomes a row with its reason), sorted by name in byte order; false when the folder
// cannot be read.
bool FolderEntries(const std::string& folder, bool bare, std::vector<std::string>* paths) {
  // An error at opening or at any step ends the loop and makes the whole folder count as
  // unreadable.
  std::error_code error;
  fs::directory_iterator it(folder, error);
  std::vector<std::string> names;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    if (HasAppExtension(name)) names.push_back(name);
  }
  if (error) {
    ReportProblem(folder, error.message());
    return false;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    paths->push_back(bare ? name : folder + (folder.back() == '/' ? "" : "/") + name);
  return true;
}

// Reads exactly count decimal digits from position at; false when the text is too short or a byte
// is no digit, and then *value is not to be used.
bool Digits(const std::string& text, size_t at, size_t count, int* value) {
  if (at + count > text.size()) return false;
  *value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    *value = *value * 10 + (text[i] - '0');
  }
  return true;
}

bool Matches(const AppFile& file, const Selection& selection) {
  // With no filter every file passes, also those that are no applications, so list can show their
  // reasons; any filter drops them.
  if (!selection.kind && !selection.since) return true;
  if (file.verdict != FileVerdict::Readable) return false;
  if (selection.kind && file.kind != *selection.kind) return false;
  return !selection.since || file.modified >= *selection.since;
}

}  // namespace

bool ParseKind(const std::string& text, AppKind* kind) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "art") *kind = ArtistKind;
  else if (lower == "cod") *kind = CoderKind;
  else if (lower == "mus") *kind = MusicianKind;
  else return false;
  return true;
}

bool ParseSince(const std::string& text, time_t* time) {
  struct tm when {};
  int year, month, day, hour = 0, minute = 0, second = 0;
  // The accepted lengths are 10, 16 and 19: the date at 0-9, a space or T at 10, the hour at
  // 11-12, the minute at 14-15, the seconds at 17-18; any other length fails.
  if (!Digits(text, 0, 4, &year) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, &month) ||
      text[7] != '-' || !Digits(text, 8, 2, &day))
    return false;
  if (text.size() > 10) {
    if ((text[10] != ' ' && text[10] != 'T') || !Digits(text, 11, 2, &hour) || text.size() < 16 ||
        text[13] != ':' || !Digits(text, 14, 2, &minute))
      return false;
    if (text.size() > 16 && (text[16] != ':' || !Digits(text, 17, 2, &second) || text.size() != 19)) return false;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return false;
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  // -1 lets mktime decide whether daylight saving time applies to the given local time.
  when.tm_isdst = -1;
  time_t result = std::mktime(&when);
  // mktime moves an impossible day (February 30) on: such a date is refused.
  if (result == static_cast<time_t>(-1) || when.tm_mday != day || when.tm_mon != month - 1) return false;
  *time = result;
  return true;
}

bool ParseSort(const std::string& text, SortOrder* order) {
  if (text == "name") *order = SortOrder::Name;
  else if (text == "date") *order = SortOrder::Date;
  else return false;
  return true;
}

std::vector<AppFile> SelectFiles(const std::vector<std::string>& arguments, const Selection& selection, int* status) {
  std::vector<std::string> paths;
  // With no arguments the current folder is read, with bare names.
  if (arguments.empty() && !FolderEntries(".", true, &paths)) *status = 1;
  for (const std::string& argument : arguments) {
    std::error_code error;
    // An error from is_directory leaves the result false, so the path is treated as a file.
    if (fs::is_directory(argument, error)) {
      if (!FolderEntries(argument, false, &paths)) *status = 1;
    } else {
      paths.push_back(argument);
    }
  }

  std::vector<AppFile> files;
  for (const std::string& path : paths) {
    AppFile file = ReadAppFile(path);
    if (file.verdict == FileVerdict::Unreadable) {
      ReportProblem(path, file.reason);
      *status = 1;
    } else if (Matches(file, selection)) {
      files.push_back(std::move(file));
    }
  }
  // stable_sort keeps the collected order among equal keys, and Given sorts nothing. Paths compare
  // byte by byte, so "B.APP" comes before "a.APP".
  if (selection.sort == SortOrder::Name)
    std::stable_sort(files.begin(), files.end(), [](const AppFile& a, const AppFile& b) { return a.path < b.path; });
  else if (selection.sort == SortOrder::Date)
    std::stable_sort(files.begin(), files.end(), [](const AppFile& a, const AppFile& b) {
      return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
  return files;
}
