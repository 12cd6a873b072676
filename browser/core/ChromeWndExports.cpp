// The factory of browser windows, looked up by the loader under its plain name.
#include <exception>
#include <new>

#include "CKWChromeWnd.h"
#include "KWBrowserCoreExports.h"
#include "LogToChannel.h"

extern "C" KWBROWSERCORE_API CChromeWndInterface* CreateCChromeWndInstance() {
  try {
    return new (std::nothrow) CKWChromeWnd;
  } catch (...) {
    LogToChannel(kCoreChannel, L"CreateCChromeWndInstance failed");
    return nullptr;
  }
}
