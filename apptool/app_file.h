// Reading a .APP file as the viewer does: its first 2000-byte record, the kind told by
// the first character of field 25.
#pragma once
#include <ctime>
#include <string>

#include "app_record.h"

enum class FileVerdict {
  Readable,          // a whole record of a known kind
  NotAnApplication,  // shorter than a record, of no known kind, or no file to read (a
                     // folder, a pipe, a link to nothing): a row with its reason
  Unreadable,        // could not be opened or read: a failure
};

struct AppFile {
  std::string path;
  FileVerdict verdict = FileVerdict::Unreadable;
  std::string reason;  // why it is not an application, or why it could not be read
  AppRecord record{};
  AppKind kind = ArtistKind;
  time_t modified = 0;
};

AppFile ReadAppFile(const std::string& path);

// "artist", "coder" or "musician".
const char* KindName(AppKind kind);
