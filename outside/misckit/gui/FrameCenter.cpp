// The frame centre: messages routed to the windows registered for them, and the file lists
// with MD5s that the shells' repair check writes.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

std::mutex s_routesLock;
std::map<UINT, std::vector<HWND>> s_routes;

int64_t HandleNumber(HWND window) { return static_cast<int64_t>(reinterpret_cast<intptr_t>(window)); }

// The lower-case hex MD5 of the file's content; empty when it cannot be read (a missing
// file, a folder, a read error).
std::wstring FileMd5(const std::wstring& path) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return std::wstring();
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  bool ok = context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
  unsigned char buffer[65536];
  while (ok) {
    size_t n = std::fread(buffer, 1, sizeof(buffer), file);
    if (n > 0) ok = EVP_DigestUpdate(context.get(), buffer, n);
    if (n < sizeof(buffer)) break;
  }
  ok = ok && !std::ferror(file);
  std::fclose(file);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!ok || !EVP_DigestFinal_ex(context.get(), digest, &length)) return std::wstring();
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring text;
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 15];
  }
  return text;
}

// The plain file name inside `name` ("\finfo.txt" gives "finfo.txt"); empty when the name has
// a folder part or names no file: the list is written in the program folder only.
std::wstring PlainFileName(LPCWSTR name) {
  if (!name) return std::wstring();
  std::wstring plain(name);
  plain.erase(0, plain.find_first_not_of(L"\\/"));
  if (plain.empty() || plain == L"." || plain == L".." || plain.find_first_of(L"\\/:") != std::wstring::npos)
    return std::wstring();
  return plain;
}

}  // namespace

CFrameCenter* CFrameCenter::GetInstance() {
  // Made once and held by the process: a Release by a caller never ends it.
  static CFrameCenter* s_instance = [] {
    auto* center = new CFrameCenter();
    center->AddRef();
    return center;
  }();
  return s_instance;
}

BOOL CFrameCenter::RegisterMessage(UINT message, HWND window) {
  if (!window || !IsWindow(window)) return FALSE;
  {
    std::lock_guard<std::mutex> guard(s_routesLock);
    std::vector<HWND>& windows = s_routes[message];
    if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
  }
  outside::CCallRecord("MiscKit", "CFrameCenter::RegisterMessage")
      .Arg("message", message)
      .Arg("window", HandleNumber(window))
      .Write();
  return TRUE;
}

BOOL CFrameCenter::UnregisterMessage(UINT message, HWND window) {
  std::lock_guard<std::mutex> guard(s_routesLock);
  auto found = s_routes.find(message);
  if (found == s_routes.end()) return FALSE;
  auto& windows = found->second;
  auto at = std::find(windows.begin(), windows.end(), window);
  if (at == windows.end()) return FALSE;
  windows.erase(at);
  return TRUE;
}

int CFrameCenter::PostFrameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> guard(s_routesLock);
    auto found = s_routes.find(message);
    if (found == s_routes.end()) return 0;
    // A handle of an ended window is forgotten before a new window could take its number.
    auto& registered = found->second;
    registered.erase(std::remove_if(registered.begin(), registered.end(), [](HWND w) { return !IsWindow(w); }),
                     registered.end());
    windows = registered;
  }
  int posted = 0;
  for (HWND window : windows)
    if (PostMessageW(window, message, wParam, lParam)) ++posted;
  return posted;
}

BOOL CFrameCenter::MakeFileHashList(const std::vector<std::wstring>& paths, int writeFile, LPCWSTR fileName,
                                    std::vector<std::wstring>& list) {
  try {
    outside::CCallRecord record("MiscKit", "CFrameCenter::MakeFileHashList");
    record.Arg("count", static_cast<int64_t>(paths.size())).Arg("write", writeFile).Arg("fileName", fileName);
    std::wstring plain;
    if (writeFile) {
      plain = PlainFileName(fileName);
      if (plain.empty()) {
        misckit::LogLine(L"refusing a file list name with a folder part: " + std::wstring(fileName ? fileName : L""));
        record.Arg("written", false).Write();
        return FALSE;
      }
    }
    list.clear();
    std::string text;
    for (const std::wstring& path : paths) {
      list.push_back(path + L"\t" + FileMd5(path));
      text += win32::WideToUtf8(list.back()) + "\n";
    }
    if (!writeFile) {
      record.Write();
      return TRUE;
    }
    std::wstring target = outside::ProgramFolder() + L"\\" + plain;
    FILE* file = _wfopen(target.c_str(), L"wb");
    bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file && std::fclose(file) != 0) written = false;
    if (!written) misckit::LogLine(L"cannot write the file list " + target);
    record.Arg("written", written).Arg("path", target).Write();
    return written ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}
