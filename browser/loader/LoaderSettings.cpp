/*
 * Writes the loader's flags into MiscKit's general configuration as "true" or "false", marking
 * which core failed to load.
 */
#include "browser/loader/LoaderSettings.h"

#include "MiscKit.h"

namespace kwloader {

void SetFlag(const wchar_t* section, const wchar_t* key, bool value) {
  GeneralConfigOper::SetGeneralConfig(section, key, value ? L"true" : L"false");
}

void NoteLoadFailed(BOOL newCore) { SetFlag(kLoadFailSection, newCore ? kNewCoreFailKey : kOldCoreFailKey, true); }

}  // namespace kwloader
