// The display toolkit as a whole.
#pragma once

// Every state of the toolkit back to a program's start: the saved palette, the font
// variant and pointer. Part of each program's reset.
void ResetDisplayToolkit();
