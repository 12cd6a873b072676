// The framework's command ids and private messages, with MFC's values.
#pragma once

#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_FILE_PRINT 0xE107
#define ID_FILE_PRINT_DIRECT 0xE108
#define ID_FILE_PRINT_PREVIEW 0xE109
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

// Sent to every window of a frame when its views are to take their first look at the
// document, and to every window of the main frame when the program is idle.
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364

// The first id the MDI client gives its document windows.
#define AFX_IDM_FIRST_MDICHILD 0xFF00
