// The update window's splash picture, drawn for the screen's scale when the installation has
// a variant for it (splash@150.bmp beside splash.bmp; SplashPicture.h chooses the file).
#pragma once

#include <string>

class CBitmap;

// Loads folder\splashFile, or its variant for the scale (percent), into bitmap, which keeps
// its old picture when loading fails; used becomes the scale of the variant found.
bool LoadSplashPicture(const std::wstring& folder, const std::wstring& splashFile, CBitmap& bitmap, int scale,
                       int& used);
