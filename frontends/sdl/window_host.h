// The window frontend, where it is built.
#pragma once
#include <memory>
#include <string>

#include "host.h"

// Whether this build has a window frontend and a display to open it on.
bool WindowFrontendAvailable();
// Opens the window; null with a message when it cannot.
std::unique_ptr<Host> CreateWindowHost(const char* programName, std::string* error);
