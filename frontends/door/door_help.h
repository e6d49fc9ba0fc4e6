// The launcher's --help text: the command line, the options, and the exit statuses of
// door_status.h.
#pragma once

extern const char kDoorHelp[];
