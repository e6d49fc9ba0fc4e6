#include "entry.h"
#include "run_program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, "applicant", ApplicantMain, ResetApplicant); }
