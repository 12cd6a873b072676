// The loader's keys in the user's general configuration (MiscKit's store). Every value is the
// text "true" or "false". The loader writes the "LoadCefKernelFail" flags and never reads them
// back; they tell the outside which core failed to load in the last start.
#pragma once

#include "platform/win32/types.h"

namespace kwloader {

inline constexpr wchar_t kLoadFailSection[] = L"LoadCefKernelFail";
inline constexpr wchar_t kNewCoreFailKey[] = L"NewCefKernel";
inline constexpr wchar_t kOldCoreFailKey[] = L"OldCefKernel";

inline constexpr wchar_t kBrowserEngineSection[] = L"BrowserEngine";
// Read only: exactly "true" forces the older core.
inline constexpr wchar_t kForceOldCoreKey[] = L"CurUserNotUseNewCefKernel";
// Written after every check of the older core's cache.
inline constexpr wchar_t kCacheCorruptKey[] = L"CacheIndexFileCorrupt";

// Sets a flag to "true" or "false".
void SetFlag(const wchar_t* section, const wchar_t* key, bool value);
// Notes that the new (TRUE) or the older core, or its engine library, failed to load.
void NoteLoadFailed(BOOL newCore);

}  // namespace kwloader
