#include "CNotifyLoader.h"

int CNotifyLoader::Init(const std::wstring&, const std::wstring&) { return 0; }

int CNotifyLoader::WriteProgress(int, LPCWSTR) { return 0; }
