// dealhost.exe, the trade client. Its loggers are made before the application object and go
// after it, so the application's destructor can still log.
#include "shells/common/COrbAppApp.h"
#include "shells/common/ShellLog.h"

static CShellLoggers s_loggers;
static COrbAppApp theApp(SHELL_DEALHOST);
