// A child of the crash-consistency test: "install DIR" locks the client, installs the
// staged folder DIR\update\ready and clears the update folder, as the update pass does;
// "settle DIR" is the next start's settling of an interrupted install.
#include <cstring>
#include <string>

#include "COpFile.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  const std::wstring dir = win32::Utf8ToWide(argv[2]);
  COpFile op;
  if (std::strcmp(argv[1], "settle") == 0) return op.SettleInterruptedInstall(dir) ? 0 : 1;
  if (std::strcmp(argv[1], "install") != 0) return 64;
  op.m_strBinFile = L"orbapp.exe";
  op.m_bTradeOnly = true;
  const std::wstring record = dir + L"\\update\\ferrowin.rcd";
  if (!op.ForbidClientExe(dir, record)) return 2;
  if (!op.UpdateReadyToReal(dir + L"\\update\\ready", dir, record)) return 3;
  op.ClearUpdateDir(dir + L"\\update");
  return 0;
}
