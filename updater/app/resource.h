// Resource numbers of the updater program: dialog templates, controls, bitmaps, icon.
#pragma once

#define IDD_UPDATE_DIALOG 102
#define IDR_MAINFRAME 128
#define IDB_SPLASH 129
#define IDD_TIP_DIALOG 130
#define IDB_TIP_CLOSE 131
#define IDB_TIP_OK 132
#define IDD_URL_DIALOG 133
#define IDB_MINIMIZE 134

#define IDC_PERCENT 1001
#define IDC_STATUS 1002
#define IDC_SKIP 1003
#define IDC_MINIMIZE 1005

#define IDC_TIP_TITLE 1004
#define IDC_TIP_MESSAGE 1002
#define IDC_TIP_CAPTION 1005
#define IDC_TIP_COUNT 1006

#define IDC_URL_LINK 1004
