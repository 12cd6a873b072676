// The file name a download is offered under in the Documents folder, made safe as a browser
// makes it: the page names the file, so the name must not lead elsewhere, hide itself, or
// show an extension other than its real one.
//
//   SafeDownloadName(L"..\\..\\evil.exe")        -> L"evil.exe"
//   SafeDownloadName(L".bashrc")                  -> L"bashrc"
//   SafeDownloadName(L"invoice\u202Efdp.exe")     -> L"invoice_fdp.exe"
//   SafeDownloadName(L"con.txt")                  -> L"_con.txt"
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"

namespace kwcore {

// The name a download gets when nothing of the page's name is left.
constexpr wchar_t kDefaultDownloadName[] = L"download";

// The last component of `suggested` (after any "/" or "\"), with control characters, the
// invisible and direction-changing format characters and the characters Windows forbids in
// names (<>:"|?*) each made "_"; leading and trailing blanks and dots removed (so no name is
// hidden, like ".profile"); a name Windows reserves for a device or the shell ("CON", "nul.txt",
// "LPT1", "desktop.ini") given a leading "_"; kDefaultDownloadName when nothing is left.
KWBROWSERCORE_API std::wstring SafeDownloadName(const std::wstring& suggested);

}  // namespace kwcore
