/*
 * Keeps the program's string resources in one process-wide map keyed by id, guarded by a mutex for
 * registration and lookup.
 */
#include "platform/mfc/string_table.h"

#include <map>
#include <mutex>

namespace {

std::mutex& TableMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}
std::map<UINT, std::wstring>& Table() {
  static std::map<UINT, std::wstring> s_table;
  return s_table;
}

}  // namespace

void AfxRegisterStringResource(UINT id, LPCWSTR text) {
  std::lock_guard<std::mutex> lock(TableMutex());
  // Registering an id again replaces its text. A null text is stored as an empty string, which
  // still counts as found.
  Table()[id] = text ? text : L"";
}

BOOL AfxLoadStringResource(UINT id, CString& text) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = Table().find(id);
  // The text is emptied when the id is missing, so the caller never keeps an older value.
  text = it == Table().end() ? CString() : CString(it->second);
  return it != Table().end();
}
