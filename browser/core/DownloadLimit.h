// The largest download a page may save: "MaxDownloadMB" of [CefSettings] in
// "config\NewCefLocalConfig.ini" of the program folder, in MiB. A page can offer a body that
// never ends; a download that passes the limit is cancelled and its file removed.
//   MaxDownloadMB=100   ->  100 MiB
//   (missing)           ->  kDefaultDownloadLimitMiB
//   MaxDownloadMB=lots  ->  kDefaultDownloadLimitMiB, logged
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"

namespace kwcore {

constexpr long long kDefaultDownloadLimitMiB = 2048;
constexpr long long kLargestDownloadLimitMiB = 1LL << 20;  // 1 TiB

// The limit in bytes for a program folder given with its separator.
KWBROWSERCORE_API long long DownloadLimitBytes(const std::wstring& applicationFolder);

}  // namespace kwcore
