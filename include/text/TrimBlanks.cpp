/*
 * Strips iswspace white space from both ends; an empty or all-blank text gives an empty string.
 */
#include "text/TrimBlanks.h"

#include <cwctype>

std::wstring TrimBlanks(const std::wstring& text) {
  size_t first = 0;
  while (first < text.size() && std::iswspace(text[first])) ++first;
  size_t last = text.size();
  while (last > first && std::iswspace(text[last - 1])) --last;
  return text.substr(first, last - first);
}
