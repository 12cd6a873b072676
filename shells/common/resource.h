// The shells' resource ids, as the programs' resource script numbers them (the resources
// themselves are registered in ShellResources.cpp).
#pragma once

#define IDD_ABOUTBOX 100        // dialog: about the program
#define IDR_MAINFRAME 128       // main frame: title string, program icon
#define IDR_ORBAPPTYPE 129      // document template: document strings
#define IDD_READY_DIALOG 131    // dialog: the splash screen
#define IDB_SPLASH 132          // bitmap: the splash picture when no file is installed
#define IDD_URL_DIALOG 133      // dialog: client files missing, with the link to the web site
#define IDD_RECVMSG_DIALOG 136  // dialog: the hidden activation window
#define IDC_URL_LINK 1001       // control: the link of IDD_URL_DIALOG
