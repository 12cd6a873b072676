#include "LogFile.h"

#include <cstdio>

#include "FileSystemUtil.h"
#include "PathUtil.h"
#include "TextUtil.h"
#include "platform/win32.h"

namespace {

const wchar_t* LevelWord(int level) {
  switch (level) {
    case LOG_LEVEL_WARN: return L"WARN";
    case LOG_LEVEL_ERROR: return L"ERROR";
    default: return L"INFO";
  }
}

// Zero-padded decimal, as "%0*d" prints it.
std::wstring Padded(unsigned value, size_t width) {
  std::wstring digits = std::to_wstring(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
  return digits;
}

// "%04d-%02d-%02d %02d:%02d:%02d,%03d" of the local time.
std::wstring TimeStamp() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Padded(now.wYear, 4) + L"-" + Padded(now.wMonth, 2) + L"-" + Padded(now.wDay, 2) + L" " +
         Padded(now.wHour, 2) + L":" + Padded(now.wMinute, 2) + L":" + Padded(now.wSecond, 2) + L"," +
         Padded(now.wMilliseconds, 3);
}

// ferrowin.log -> ferrowin_0.log; a name without a dot gains "_0" at its end. Only a dot of
// the file name counts, so a dotted folder name ("Orb 7.0") never takes the "_0".
std::wstring OldGenerationPath(const std::wstring& path) {
  size_t dot = path.rfind(L'.');
  size_t separator = path.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) return path + L"_0";
  return path.substr(0, dot) + L"_0" + path.substr(dot);
}

}  // namespace

LogFile* LogFile::GetInstance() {
  // Never freed: the remote-switch thread may still write after the update window is gone,
  // and static destruction at exit must not pull the logger from under a writer either.
  static LogFile* const s_instance = new LogFile();
  return s_instance;
}

void LogFile::SetPath(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(m_lock);
  std::wstring folder = GetDirOfPath(path);
  if (!folder.empty()) {
    CreateDirectoryTree(folder);
  }
  m_path = path;
}

void LogFile::Dispose() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_path.clear();
}

bool LogFile::WriteLine(int level, const char* where, const std::wstring& text) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_path.empty()) return false;

  std::wstring stamp = TimeStamp();
  FILE* file = _wfopen(m_path.c_str(), L"ab+");
  if (!file) return false;

  // Text may come from outside (a server's reply): its control characters are written
  // escaped, so it can neither split the line nor forge another.
  std::wstring line =
      stamp + L" [" + LevelWord(level) + L"] [" + AnsiToWide(where) + L"] " + EscapeControlCharacters(text) + L"\r\n";
  std::string bytes = win32::WideToUtf8(line);

  // The length counts the file before this line: a log that already held 2 MiB takes this
  // one more line and then moves to the old name.
  const long long lengthBefore = _filelengthi64(_fileno(file));

  bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  bool closed = std::fclose(file) == 0;
  if (!written || !closed) return false;

  if (lengthBefore >= kRollOverBytes) {
    std::wstring oldPath = OldGenerationPath(m_path);
    DeleteFileW(oldPath.c_str());
    MoveFileW(m_path.c_str(), oldPath.c_str());
  }
  return true;
}
