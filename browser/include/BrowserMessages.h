// The messages the browser posts to its hosts, each number declared once here. Texts passed in
// lParam belong to the browser core: a host copies them when the message arrives and never
// frees them.
#pragma once

// To a window's event target; wParam is the main browser's id unless said otherwise.
// lParam: the text of the page's external.OnClickEvent argument.
#define WM_BROWSER_CLICK_EVENT 0x5701
// lParam: the text of the page's external.OnWebCallNativeJsCommon argument.
#define WM_BROWSER_COMMON_CALL 0x5702
// The main browser stopped loading; lParam 0.
#define WM_BROWSER_LOADING_DONE 0x5703
// lParam: the URL the main frame failed to load.
#define WM_BROWSER_LOAD_ERROR 0x5704
// lParam: the URL that failed on a certificate error (in any browser or frame of the window).
#define WM_BROWSER_LOAD_ERROR_SSL 0x5705
// The main frame finished a load; lParam: the HTTP status code.
#define WM_BROWSER_LOAD_END 0x5706
// The main browser was created; lParam 0.
#define WM_BROWSER_CREATED 0x5707
// lParam: the page's new title.
#define WM_BROWSER_TITLE_CHANGED 0x5708
// lParam: the name of the exported file.
#define WM_BROWSER_EXPORT_DONE 0x5709
// wParam: the id of the browser that downloaded (a popup's own); lParam 1 completed, 0 canceled.
#define WM_BROWSER_DOWNLOAD_STATE 0x570A
// To the window given to GetGlobalCookie; wParam 0, lParam: the cookie result text.
#define WM_BROWSER_COOKIE_RESULT 0x570B

// To the loader's main window (CKWBrowserLoader::SetMainWindow): the last browser of the
// process has closed. wParam and lParam 0.
#define WM_OP_READY_EXIT 0x531
