// The text-mode screens of both programs, in the run-length form that
// DrawCrunchedScreen decodes. Generated at build time from the .ans files in art/.
#pragma once
#include <cstdint>

struct CrunchedScreen {
  const uint8_t* data;
  uint16_t length;
};

// applicant
extern const CrunchedScreen ArtistHeaderScreen;    // rows 1-14, drawn at offset 0
extern const CrunchedScreen CoderHeaderScreen;     // rows 1-14, drawn at offset 0
extern const CrunchedScreen MusicianHeaderScreen;  // rows 1-14, drawn at offset 0
extern const CrunchedScreen CommonFormScreen;      // rows 16-24, drawn at offset 160
extern const CrunchedScreen ArtistFormScreen;      // rows 2-24, drawn at offset 160
extern const CrunchedScreen CoderFormScreen;       // rows 2-24, drawn at offset 160
extern const CrunchedScreen MusicianFormScreen;    // rows 2-24, drawn at offset 160
extern const CrunchedScreen CreditsScreen;         // rows 2-22, drawn at offset 0
// boardad
extern const CrunchedScreen AdEndScreen;           // rows 2-23, drawn at offset 160
