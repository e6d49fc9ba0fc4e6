// The line editor that every answer of a form is typed with.
#pragma once
#include <cstdint>

#include "app_record.h"

// How the last EditField ended: Escape, PgUp or PgDn (at most one is 1; Enter sets none).
extern uint8_t EditAbort;
extern uint8_t EditPageUp;
extern uint8_t EditPageDown;
// The flags back to 0, as at start.
void FieldEditorReset();

// Reads one answer of at most `width` characters at the cursor into `field`. Enter ends a
// typed answer with a zero after it; PgUp and PgDn end it with their own zero; nothing
// typed leaves the field as it was.
void EditField(AppField* field, int16_t width);
