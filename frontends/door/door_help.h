// The launcher's --help text: the command lines, the options, the environment and every
// exit status (door_status.h's table), for --help and the manual page.
#pragma once
#include <string>

std::string DoorHelp();
