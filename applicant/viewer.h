// The viewer for .APP files: asks for a path, shows the record on the form's two pages.
#pragma once
#include "app_record.h"

// Writes a field's characters up to its first zero byte, at most 80, at the cursor.
void ShowFieldText(const AppField& field);
void ViewFile();
// The viewer's key variable back to 0, as at start.
void ViewerReset();
