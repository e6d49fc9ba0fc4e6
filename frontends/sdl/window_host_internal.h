// Pieces of the window frontend that tests reach directly.
#pragma once
#include <SDL2/SDL_video.h>

#include <string>

#include "host.h"

// Creates an empty file PROGRAM-NNNN.png in the current directory under the first
// number not yet taken, and returns its name ("" when none is free).
std::string ReserveScreenshotName(const std::string& programName);

// The window of a host made by CreateWindowHost.
SDL_Window* WindowOfHost(Host* host);
