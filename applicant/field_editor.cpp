#include "field_editor.h"

#include <cstring>

#include "dos_console.h"

uint8_t EditAbort;
uint8_t EditPageUp;
uint8_t EditPageDown;

void FieldEditorReset() {
  EditAbort = 0;
  EditPageUp = 0;
  EditPageDown = 0;
}

void EditField(AppField* field, int16_t width) {
  EditAbort = 0;
  EditPageUp = 0;
  EditPageDown = 0;

  // No answer can be longer than its field.
  if (width > static_cast<int16_t>(sizeof field->chars)) width = sizeof field->chars;

  TextColor(7);
  for (int i = 0; i < width; ++i) WriteChar('.');
  for (int i = 0; i < width; ++i) WriteChar(8);
  int startColumn = WhereX();
  TextColor(15);

  uint8_t text[sizeof field->chars];
  int length = 0;
  for (;;) {
    uint8_t key = ReadKey();
    if (key == 27) {
      EditAbort = 1;
      return;  // the field keeps what it held; the typing stays on the screen
    }
    if (key == 13) break;
    if (key == 8) {
      if (length > 0) {
        --length;
        WriteChar(8);
        WriteChar(' ');
        WriteChar(8);
      }
      continue;
    }
    if (key == 0) {
      // An extended key: its second code comes with it. Only PgUp and PgDn act, and only
      // while there is room for the zero they end the answer with; arrows, Home, End, Del
      // and the rest do nothing, so they can neither move the cursor nor cut the answer.
      uint8_t second = ReadKey();
      if (length >= width) continue;
      if (second == 0x51) {
        EditPageDown = 1;
      } else if (second == 0x49) {
        EditPageUp = 1;
      } else {
        continue;
      }
      text[length++] = 0;
      WriteChar(0);
      break;
    }
    if (length < width) {
      text[length++] = key;
      WriteChar(key);
    }
  }
  while (WhereX() > startColumn) WriteChar(8);
  std::memcpy(field->chars, text, static_cast<size_t>(length));
  // An answer typed over a longer one ends where the typing ended, as the screen shows
  // it, not with the older answer's tail. PgUp and PgDn have ended it with their zero
  // already; nothing typed keeps what the field holds.
  if (!EditPageUp && !EditPageDown && length > 0 && length < static_cast<int>(sizeof field->chars))
    field->chars[length] = 0;
}
