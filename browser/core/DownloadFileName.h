// The file name a download is offered under in the Documents folder, made safe as a browser
// makes it: the page names the file, so the name must not lead elsewhere, hide itself, or
// show an extension other than its real one.
//
//   SafeDownloadName(L"..\\..\\evil.exe")        -> L"evil.exe"
//   SafeDownloadName(L".bashrc")                  -> L"bashrc"
//   SafeDownloadName(L"invoice\u202Efdp.exe")     -> L"invoice_fdp.exe"
//   SafeDownloadName(L"con.txt")                  -> L"_con.txt"
//   SafeDownloadName(90 x L"中" + L".pdf")        -> 80 x L"中" + L".pdf"  (244 bytes)
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"

namespace kwcore {

// The name a download gets when nothing of the page's name is left.
constexpr wchar_t kDefaultDownloadName[] = L"download";
// The engine writes a download to its name with this suffix until it is complete.
constexpr wchar_t kDownloadWorkingSuffix[] = L".download";
// The longest name the file systems here take, in bytes of UTF-8.
constexpr size_t kMaxFileNameBytes = 255;
// The longest name offered: the working name must fit too.
constexpr size_t kMaxDownloadNameBytes = kMaxFileNameBytes - (sizeof kDownloadWorkingSuffix / sizeof(wchar_t) - 1);
// A name cut to fit keeps its extension only with at least this many bytes of the rest.
constexpr size_t kShortestCutStem = 5;

// The last component of `suggested` (after any "/" or "\"), with control characters, the
// invisible and direction-changing format characters and the characters Windows forbids in
// names (<>:"|?*) each made "_"; leading and trailing blanks and dots removed (so no name is
// hidden, like ".profile"); a name Windows reserves for a device or the shell ("CON", "nul.txt",
// "LPT1", "desktop.ini") given a leading "_"; kDefaultDownloadName when nothing is left; and a
// name longer than kMaxDownloadNameBytes cut to that at a whole character, keeping its
// extension (a name the file system refuses would lose the download).
KWBROWSERCORE_API std::wstring SafeDownloadName(const std::wstring& suggested);

}  // namespace kwcore
