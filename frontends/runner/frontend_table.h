// The frontends a program can run under, by the name MORVA_VIDEO gives them. A new
// frontend plugs in with its folder under frontends/ (its Host and a function that
// makes one), its library linked by the runner, and one entry in this table.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "host.h"

struct FrontendEntry {
  const char* name;  // the MORVA_VIDEO value that selects it
  // Whether this build has it; when not, `notBuilt` says so (and what to do instead).
  bool (*built)();
  const char* notBuilt;
  // It opens a window: chosen by default only where a display is there.
  bool needsDisplay;
  // Makes the host; null with a message in `error` when it cannot.
  std::unique_ptr<Host> (*create)(const char* programName, std::string* error);
};

extern const FrontendEntry kFrontends[];
extern const size_t kFrontendCount;
// The one MORVA_VIDEO names when it is unset or empty.
extern const char* const kDefaultFrontend;
