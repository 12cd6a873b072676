// The MFC and GDI+ classes the suite uses, over Qt Widgets and QPainter (library
// platform_mfc). Programs whose main is MFC's link platform_mfc_main as well.
#pragma once

#include "platform/win32.h"
#include "platform/mfc/geometry.h"
#include "platform/mfc/mfc_string.h"
#include "platform/mfc/gdi.h"
#include "platform/mfc/dc.h"
#include "platform/mfc/gdiplus.h"
#include "platform/mfc/wnd.h"
#include "platform/mfc/dialog.h"
#include "platform/mfc/win_app.h"
