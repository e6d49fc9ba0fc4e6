/*
 * Command-line entry for boardad: a help or version request is answered without running the
 * advertisement; otherwise RunProgram runs BoardAdMain, with ResetBoardAd for resetting.
 */
#include "board_ad.h"
#include "command_help.h"
#include "program_help.h"
#include "run_program.h"

namespace {

constexpr const char kOwnHelp[] =
    "Usage: boardad\n"
    "The advertisement of the Morva group's board KELMIRR: a turning, zooming picture with\n"
    "its lines of text, until a key is pressed. Any key ends it.\n";

}  // namespace

int main(int argc, char** argv) {
  int status;
  // When AnswerHelpOrVersion answers, the exit code comes back in status.
  if (AnswerHelpOrVersion(argc, argv, "boardad", ProgramHelp(kOwnHelp).c_str(), &status)) return status;
  return RunProgram(argc, argv, "boardad", BoardAdMain, ResetBoardAd);
}
