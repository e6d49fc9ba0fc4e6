// Which files a command reads: the paths given (a folder means its .APP files, a file
// itself whatever its name; none given: the current folder), read, filtered by kind and
// date, and sorted. Every command takes the same.
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app_file.h"

enum class SortOrder { Given, Name, Date };

struct Selection {
  std::optional<AppKind> kind;  // --kind: only applications of this kind
  std::optional<time_t> since;  // --since: only files modified at or after this time
  SortOrder sort = SortOrder::Given;
};

// "art", "cod" or "mus" (the kind's file name part), in any case.
bool ParseKind(const std::string& text, AppKind* kind);
// YYYY-MM-DD, or YYYY-MM-DD HH:MM[:SS] (also with T), in local time.
bool ParseSince(const std::string& text, time_t* time);
// "name" or "date".
bool ParseSort(const std::string& text, SortOrder* order);

// The files in order: given order (each folder's by name, byte order), by name, or by
// modification time (oldest first, then by name). Files that could not be read are
// reported on standard error and set `*status` to 1; a filter keeps only the
// applications it matches.
std::vector<AppFile> SelectFiles(const std::vector<std::string>& paths, const Selection& selection, int* status);
