/*
 * Lists the frontends by MORVA_VIDEO name; the headless entry passes MORVA_SCRIPT, possibly null
 * when unset, as its script path.
 */
#include "frontend_table.h"

#include <cstdlib>

#include "headless_host.h"
#include "terminal_host.h"
#include "window_host.h"

namespace {

bool AlwaysBuilt() { return true; }

std::unique_ptr<Host> CreateHeadless(const char* programName, std::string* error) {
  return CreateHeadlessHost(std::getenv("MORVA_SCRIPT"), error, programName);
}

}  // namespace

const FrontendEntry kFrontends[] = {
    {"headless", AlwaysBuilt, "", false, nullptr, CreateHeadless},
    {"sdl", WindowFrontendAvailable, "no window frontend in this build; set MORVA_VIDEO=headless", true, nullptr,
     CreateWindowHost},
    // Where standard input and output are a terminal.
    {"terminal", AlwaysBuilt, "", false, TerminalAvailable, CreateTerminalHost},
};
// The count comes from the array's size, so it follows entries added to the table.
const size_t kFrontendCount = sizeof kFrontends / sizeof kFrontends[0];
const char* const kDefaultFrontend = "sdl";
