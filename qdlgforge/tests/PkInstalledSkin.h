// The skin as the build lays it into build/bin (palettes, every stylesheet, the packed images),
// as files for an installation of QSHELLKIT_UI_IN_INSTALLATION.
#pragma once

#include <map>
#include <string>

std::map<std::string, std::string> PkInstalledSkin();
