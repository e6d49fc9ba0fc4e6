// The version every command reports: the project's version, with the git revision when
// the build was made from a checkout ("1.0.0 (git 0123456789ab)").
#pragma once

const char* MorvaVersion();
