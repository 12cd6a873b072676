// The client's colour palettes, read from Palette.ini of the configuration folder.
#include <cwctype>
#include <string>

#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "platform/win32.h"

namespace {

std::wstring Lower(std::wstring text) {
  // towlower goes by the current C locale; keys are stored and looked up in this form, so a match
  // ignores case.
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring Trim(const std::wstring& text) {
  // Only spaces and tabs are trimmed, and a text that is all blanks gives empty.
  size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// The value of one hex digit in either case, or -1 for any other character.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// "#RRGGBB" or "R,G,B" as a COLORREF (0x00BBGGRR); false for anything else.
bool ParseColor(const std::wstring& value, COLORREF& color) {
  int rgb[3];
  // Exactly seven characters with a leading '#', two hex digits per channel: "#0F1E2D" gives red
  // 15, green 30 and blue 45.
  if (value.size() == 7 && value[0] == L'#') {
    for (int part = 0; part < 3; ++part) {
      int high = HexDigit(value[1 + part * 2]), low = HexDigit(value[2 + part * 2]);
      if (high < 0 || low < 0) return false;
      rgb[part] = high * 16 + low;
    }
  } else {
    size_t start = 0;
    for (int part = 0; part < 3; ++part) {
      // The first two parts end at a comma and the third at the end of the text, so "1,2" fails
      // because no second comma is found.
      size_t end = part < 2 ? value.find(L',', start) : value.size();
      if (end == std::wstring::npos) return false;
      long long number = 0;
      if (!misckit::ParseInt(Trim(value.substr(start, end - start)), number) || number < 0 || number > 255)
        return false;
      rgb[part] = static_cast<int>(number);
      start = end + 1;
    }
  }
  // Red goes in the lowest byte, so red 15, green 30 and blue 45 give 0x2D1E0F.
  color = static_cast<COLORREF>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
  return true;
}

std::wstring PaletteFile() {
  // The trade configuration type reads tradeConfig\Palette.ini, and every other type reads
  // config\Palette.ini.
  const wchar_t* folder = ModulePath::m_eAppConfigType == ModulePath::APP_CONFIG_TRADE ? L"tradeConfig" : L"config";
  return misckit::InstallationFile((std::wstring(folder) + L"\\Palette.ini").c_str());
}

}  // namespace

CQZPalette::CQZPalette(PALETTE_KIND kind) : m_kind(kind) {
  try {
    std::wstring file = PaletteFile();
    const wchar_t* section = kind == PALETTE_TRADE ? L"Trade" : L"Quote";
    // A bad value is logged and skipped, so GetColor gives the caller's fallback for that key.
    for (const std::wstring& key : misckit::IniKeyNames(file, section)) {
      std::wstring value = Trim(misckit::IniText(file, section, key.c_str()));
      COLORREF color = 0;
      if (ParseColor(value, color)) m_colors[Lower(key)] = color;
      else misckit::LogLine(L"palette colour " + key + L" in " + file + L" is not #RRGGBB or R,G,B: " + value);
    }
  } catch (...) {
    // Any exception leaves the palette empty, so every lookup then gives the fallback.
    m_colors.clear();
  }
}

CQZPalette::~CQZPalette() = default;

COLORREF CQZPalette::GetColor(LPCWSTR key, COLORREF fallback) const {
  if (!key) return fallback;
  auto found = m_colors.find(Lower(key));
  return found == m_colors.end() ? fallback : found->second;
}
