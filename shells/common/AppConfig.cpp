/*
 * Picks the app_cfg.xml path by shell kind, loads it once into a document and answers key queries
 * from it; a failed load is only logged.
 */
#include "AppConfig.h"

#include "MiscKit.h"
#include "ShellLog.h"
#include "platform/win32.h"

const wchar_t* CAppConfig::RelativePath(SHELL_KIND kind) {
  return kind == SHELL_DEALHOST ? L"tradeConfig\\app_cfg.xml" : L"config\\app_cfg.xml";
}

void CAppConfig::Load(SHELL_KIND kind) {
  if (!LoadXMLDocument(m_document, RelativePath(kind)))
    WriteAppLine(win32::FormatW(L"%s cannot be read; every setting of it is empty", RelativePath(kind)).c_str());
}

std::wstring CAppConfig::Query(const wchar_t* key) const { return QueryXMLText(m_document, key); }
