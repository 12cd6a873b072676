// The skin as the build lays it into build/bin (palettes, every stylesheet, the packed images),
// as files for the program copy of TESTSUPPORT_IN_PROGRAM_COPY.
#pragma once

#include <map>
#include <string>

std::map<std::string, std::string> PkInstalledSkin();
