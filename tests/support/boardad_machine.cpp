/*
 * Runs boardad's entry in-process and turns a ProgramExit throw into the returned exit status.
 */
#include "boardad_machine.h"

#include "board_ad.h"
#include "dos_runtime.h"

void AdMachine::SetUp() {
  host.Start();
  ResetBoardAd();
}

void AdMachine::TearDown() { ActiveHost = nullptr; }

int AdMachine::RunBoardAd() {
  try {
    BoardAdMain();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return 0;
}
