/*
 * The programs a page can start: each name with its entry and reset.
 */
#include "web_programs.h"

#include "board_ad.h"
#include "entry.h"

const WebProgram kWebPrograms[] = {
    {"applicant", ApplicantMain, ResetApplicant},
    {"boardad", BoardAdMain, ResetBoardAd},
};
// Derived from the table's size, so a new row needs nothing else.
const size_t kWebProgramCount = sizeof kWebPrograms / sizeof kWebPrograms[0];
