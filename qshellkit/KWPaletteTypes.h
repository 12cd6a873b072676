// The values the skin palette is asked with: which shared instance, which skin, which font
// file, and the records of a font definition and of a lookup by kind.
#pragma once

#include <QString>

// The two shared palette instances; any other value names none.
enum KWAPP_PALETTE {
  KWAPP_PALETTE_FIRST = 0,
  KWAPP_PALETTE_SECOND = 1,
};

// A skin and its palette file in the configuration folder; other values load "palette.xml".
enum CLIENT_SKIN_COLOR {
  CLIENT_SKIN_DEFAULT = 1,  // palette.xml
  CLIENT_SKIN_WHITE = 2,    // palette_white.xml
  CLIENT_SKIN_GRAY = 3,     // palette_gray.xml
};

// The font file; other values load "palette_font.xml".
enum KW_APP_FONT_TYPE {
  KW_APP_FONT_DEFAULT = 1,  // palette_font.xml
  KW_APP_FONT_ST = 2,       // palette_font_st.xml
};

// One FONT definition of the font file.
struct FontSpec {
  QString family;
  int size = -1;
  bool underline = false;
  QString weight;  // "bold", a decimal weight, or empty
  bool italic = false;
  bool pixelSize = false;  // size in pixels, else in points
};

// A lookup by kind (0 none, 1 colour, 2 font, 3 image) and key; `value` is the QColor*,
// QFont* or QImage* found, owned by the palette.
struct KWPALETTE_KV {
  enum Kind { NONE = 0, COLOR = 1, FONT = 2, IMAGE = 3 };
  QString key;
  int kind = NONE;
  bool found = false;
  void* value = nullptr;
};
