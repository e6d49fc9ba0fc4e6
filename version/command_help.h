// The two arguments every command answers itself, taken only as the first argument
// (after it, they are the command's own): --help prints `help`, --version
// "NAME VERSION", each on standard output, and the command then ends.
#pragma once

// True when argv[1] is --help or --version and it was answered; `status` is then the exit
// status: 0, or 1 when standard output could not be written.
bool AnswerHelpOrVersion(int argc, char** argv, const char* name, const char* help, int* status);
