#include "board_ad.h"
#include "run_program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, "boardad", BoardAdMain, ResetBoardAd); }
