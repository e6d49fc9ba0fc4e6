// Files a user saves with one key, named after the program and numbered: PROGRAM-0001.png,
// PROGRAM-0002.gif, ... in the current directory.
#pragma once
#include <string>

// Creates an empty file PROGRAM-NNNN.EXTENSION under the first number not yet taken
// for that extension, and returns its name ("" when none is free or it cannot be made).
std::string ReserveNumberedFile(const std::string& programName, const std::string& extension);
