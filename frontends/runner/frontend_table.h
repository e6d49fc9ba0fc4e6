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
  // Whether it can stand in for the default where there is no display (null: never).
  bool (*standsIn)();
  // Makes the host; null with a message in `error` when it cannot.
  std::unique_ptr<Host> (*create)(const char* programName, std::string* error);
};

extern const FrontendEntry kFrontends[];
extern const size_t kFrontendCount;
// The one MORVA_VIDEO names when it is unset or empty; where it needs a display and there
// is none, the first whose `standsIn` says it can run here.
extern const char* const kDefaultFrontend;
