// Common controls: the classes the suite uses are built in, so there is nothing to load.
#include "platform/win32/window.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*) { return TRUE; }
