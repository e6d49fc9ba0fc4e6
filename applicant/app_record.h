// The application record: 25 fields of 80 characters, the whole content of a .APP file.
#pragma once
#include <cstdint>

// Field text runs up to its first zero byte; there is no length byte.
struct AppField {
  uint8_t chars[80];
};

struct AppRecord {
  AppField fields[25];
};
static_assert(sizeof(AppRecord) == 2000, "a .APP file is exactly one 2000-byte record");

// 0 artist, 1 coder, 2 musician: the order of the title menu's items.
enum AppKind : uint8_t { ArtistKind = 0, CoderKind = 1, MusicianKind = 2 };

// The kind a KindTag names by its first character: small a, c or m; any other byte
// names no kind.
inline bool KindOfTag(uint8_t first, AppKind* kind) {
  switch (first) {
    case 'a': *kind = ArtistKind; return true;
    case 'c': *kind = CoderKind; return true;
    case 'm': *kind = MusicianKind; return true;
    default: return false;
  }
}

// The one record of a run; field n (1-25) is Application.fields[n - 1].
extern AppRecord Application;

inline AppField& Field(int n) { return Application.fields[n - 1]; }

// All 2000 bytes to zero: at start-up, and as each form starts.
void ClearAppRecord();
// Writes the kind's tag ("artist", "coder" or "muso") from position 1 of field 25 and
// leaves the rest of the field alone.
void WriteKindTag(AppKind kind);

constexpr int kApplicationNameSize = 11;  // ten characters and the terminating zero
// Abbreviation characters 1-2, "-", tag characters 1-3, ".APP", cut at the first zero.
void BuildApplicationName(uint8_t name[kApplicationNameSize]);

// Creates the .APP file named after the abbreviation and kind in the current directory
// and writes the record; with an empty name the record goes to standard output.
void SaveApplication();
