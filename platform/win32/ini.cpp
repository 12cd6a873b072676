#include "platform/win32/ini.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/file_update.h"
#include "platform/win32/ini_document.h"
#include "platform/win32/paths.h"

namespace {

// Reads the whole file; false (with the Windows error set) when it cannot be opened.
bool LoadDocument(LPCWSTR fileName, win32::CIniDocument& document) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  int fd = open(win32::ToNativePath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno));
    return false;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  document = win32::CIniDocument(std::move(bytes));
  return true;
}

// Copies a value with its terminator, cut to the buffer as Windows cuts it.
DWORD CopyValue(const std::wstring& value, LPWSTR returned, DWORD size) {
  if (!returned || size == 0) return 0;
  size_t n = value.size();
  if (n > size - 1) {
    n = size - 1;
    SetLastError(ERROR_MORE_DATA);
  }
  value.copy(returned, n);
  returned[n] = 0;
  return static_cast<DWORD>(n);
}

// Copies names as a double-terminated list; a list that does not fit is cut and still
// ends in two terminators, and the result is then size - 2.
DWORD CopyList(const std::vector<std::wstring>& names, LPWSTR returned, DWORD size) {
  if (!returned || size == 0) return 0;
  std::wstring list;
  for (const std::wstring& name : names) {
    list += name;
    list += L'\0';
  }
  if (size == 1) {
    returned[0] = 0;
    return 0;
  }
  if (list.size() + 1 > size) {
    list.copy(returned, size - 2);
    returned[size - 2] = 0;
    returned[size - 1] = 0;
    SetLastError(ERROR_MORE_DATA);
    return size - 2;
  }
  list.copy(returned, list.size());
  returned[list.size()] = 0;
  if (list.empty()) returned[1] = 0;
  return static_cast<DWORD>(list.size());
}

// Windows drops one pair of matching quotes around a value.
std::wstring Unquote(const std::wstring& value) {
  if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

std::wstring DefaultText(LPCWSTR defaultValue) {
  std::wstring text = defaultValue ? defaultValue : L"";
  while (!text.empty() && text.back() == L' ') text.pop_back();  // Windows strips its trailing blanks
  return text;
}

// A line break inside a name or value would end its line early and let the rest be read
// back as further keys or sections; such text is never written.
bool BreaksLines(LPCWSTR text) { return text && wcspbrk(text, L"\r\n") != nullptr; }

BOOL Update(LPCWSTR fileName, bool create, const std::function<bool(win32::CIniDocument&)>& edit) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD error = win32::UpdateFileLocked(win32::ToNativePath(fileName), create, [&](std::string& bytes) {
    win32::CIniDocument document(bytes);
    if (!edit(document)) return false;
    // A write that changes nothing leaves the file as it is: no replacement, no forced flush.
    std::string updated = document.Serialize();
    if (updated == bytes) return false;
    bytes = std::move(updated);
    return true;
  });
  // Deleting from a file that does not exist leaves nothing to do.
  if (error == ERROR_FILE_NOT_FOUND && !create) error = ERROR_SUCCESS;
  SetLastError(error);
  return error == ERROR_SUCCESS;
}

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultValue, LPWSTR returned, DWORD size,
                               LPCWSTR fileName) {
  win32::CIniDocument document;
  bool loaded = LoadDocument(fileName, document);
  DWORD error = loaded ? ERROR_SUCCESS : GetLastError();
  SetLastError(error);
  if (!appName) return CopyList(document.SectionNames(), returned, size);
  if (!keyName) return CopyList(document.KeyNames(appName), returned, size);
  std::wstring value;
  if (document.FindValue(appName, keyName, value)) return CopyValue(Unquote(value), returned, size);
  return CopyValue(DefaultText(defaultValue), returned, size);
}

UINT GetPrivateProfileIntW(LPCWSTR appName, LPCWSTR keyName, INT defaultValue, LPCWSTR fileName) {
  wchar_t buffer[64];
  if (GetPrivateProfileStringW(appName, keyName, L"", buffer, 64, fileName) == 0)
    return static_cast<UINT>(defaultValue);
  // Decimal only: blanks, one sign, digits up to the first other character; no digits
  // reads as 0 and the value wraps to 32 bits as Windows' conversion does.
  const wchar_t* p = buffer;
  while (*p == L' ' || *p == L'\t') ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = (*p++ == L'-');
  UINT value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) value = value * 10u + static_cast<UINT>(*p - L'0');
  return negative ? 0u - value : value;
}

BOOL WritePrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR value, LPCWSTR fileName) {
  if (BreaksLines(appName) || BreaksLines(keyName) || BreaksLines(value)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!appName) {
    // All three null only asks Windows to flush its cache; writes here are never cached.
    if (!keyName && !value) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!keyName) return Update(fileName, false, [&](win32::CIniDocument& d) { return d.DeleteSection(appName); });
  if (!value) return Update(fileName, false, [&](win32::CIniDocument& d) { return d.DeleteKey(appName, keyName); });
  return Update(fileName, true, [&](win32::CIniDocument& d) {
    d.SetValue(appName, keyName, value);
    return true;
  });
}

DWORD GetPrivateProfileSectionW(LPCWSTR appName, LPWSTR returned, DWORD size, LPCWSTR fileName) {
  win32::CIniDocument document;
  LoadDocument(fileName, document);
  return CopyList(document.Entries(appName ? appName : L""), returned, size);
}

BOOL WritePrivateProfileSectionW(LPCWSTR appName, LPCWSTR entries, LPCWSTR fileName) {
  if (!appName || BreaksLines(appName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!entries) return Update(fileName, false, [&](win32::CIniDocument& d) { return d.DeleteSection(appName); });
  std::vector<std::wstring> lines;
  for (LPCWSTR p = entries; *p; p += wcslen(p) + 1) {
    if (BreaksLines(p)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    lines.emplace_back(p);
  }
  return Update(fileName, true, [&](win32::CIniDocument& d) {
    d.ReplaceEntries(appName, lines);
    return true;
  });
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR returned, DWORD size, LPCWSTR fileName) {
  win32::CIniDocument document;
  LoadDocument(fileName, document);
  return CopyList(document.SectionNames(), returned, size);
}
