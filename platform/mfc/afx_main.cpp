// The entry point of an MFC program: its one CWinApp object runs through AfxWinMain.
#include "platform/mfc/win_app.h"

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
