// Where each answer stands on the two form pages, shared by the forms and the viewer.
#pragma once
#include <cstdint>

#include "app_record.h"
#include "screens.h"

struct FieldPlace {
  uint8_t field;   // 1-24
  uint8_t column;  // first cell inside the bracket
  uint8_t row;
  uint8_t width;   // the most characters the editor takes
};

constexpr FieldPlace kPage1Fields[14] = {
    {1, 18, 16, 26},  {2, 18, 17, 2},   {3, 18, 18, 26},  {4, 18, 19, 20},  {5, 18, 20, 20},
    {6, 18, 21, 26},  {7, 18, 22, 26},  {8, 18, 23, 61},  {9, 62, 16, 3},   {10, 62, 17, 3},
    {11, 64, 18, 1},  {12, 62, 19, 17}, {13, 62, 20, 17}, {14, 47, 22, 32},
};

constexpr FieldPlace kPage2Fields[10] = {
    {15, 57, 6, 4},   {16, 57, 7, 4},   {17, 57, 8, 22},  {18, 57, 9, 22},  {19, 57, 10, 22},
    {20, 2, 13, 76},  {21, 2, 16, 76},  {22, 2, 19, 76},  {23, 2, 22, 76},  {24, 2, 23, 76},
};

// The header art above page 1 and the screen of page 2, per kind.
struct KindScreens {
  const CrunchedScreen* header;
  const CrunchedScreen* page2;
};

inline KindScreens ScreensOfKind(AppKind kind) {
  switch (kind) {
    case ArtistKind: return {&ArtistHeaderScreen, &ArtistFormScreen};
    case CoderKind: return {&CoderHeaderScreen, &CoderFormScreen};
    default: return {&MusicianHeaderScreen, &MusicianFormScreen};
  }
}
