// Builds without SDL have no window frontend.
#include "window_host.h"

bool WindowFrontendAvailable() { return false; }

std::unique_ptr<Host> CreateWindowHost(const char*, std::string* error) {
  *error = "this build has no window frontend";
  return nullptr;
}
