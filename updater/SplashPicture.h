// The splash picture of the update window for the screen's scale: a picture drawn for the
// scale sits beside the plain one with "@<percent>" before its extension (splash@150.bmp).
#pragma once

#include <string>

// The picture to load: for a scale above 100, the variant of the largest multiple of 25 not
// above it that exists, trying each lower multiple down to 125 (and 100 when the scale
// itself rounds down to 100); else the plain picture folder\splashFile. `used` becomes the
// variant's scale when one is found and stays as it was otherwise.
std::wstring FindSplashPicture(const std::wstring& folder, const std::wstring& splashFile, int scale, int& used);
