// The skin library's paint and palette managers: what the trade client sets is kept and
// noted; nothing is drawn here.
#include <mutex>
#include <string>

#include "SkinKit.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"

namespace DuiLib {
namespace {

// s_lock guards s_resourcePath, which SetResourcePath writes and GetResourcePath reads; both take
// the lock so that a reader never sees a half-assigned string.
std::mutex s_lock;
std::wstring s_resourcePath;

}  // namespace

std::wstring CPaintManagerUI::GetInstancePath() {
  try {
    // An empty program folder stays empty rather than becoming "/", so a caller appending
    // "DuilibSkin" gets a bare relative name instead of a path from the root.
    std::wstring folder = outside::ProgramFolder();
    // Callers append a folder name: "<program folder>/" + "DuilibSkin".
    std::wstring path = folder.empty() ? folder : folder + L"/";
    outside::CCallRecord("SkinKit", "CPaintManagerUI::GetInstancePath").Arg("result", path).Write();
    return path;
  } catch (...) {
    return std::wstring();
  }
}

void CPaintManagerUI::SetResourcePath(const wchar_t* path) {
  try {
    {
      std::lock_guard<std::mutex> guard(s_lock);
      // A null path is kept as an empty string.
      s_resourcePath = path ? path : L"";
    }
    outside::CCallRecord("SkinKit", "CPaintManagerUI::SetResourcePath").Arg("path", path).Write();
  } catch (...) {}
}

std::wstring CPaintManagerUI::GetResourcePath() {
  std::lock_guard<std::mutex> guard(s_lock);
  return s_resourcePath;
}

CUIPaletteManager* CUIPaletteManager::GetInstance(int kind) {
  // The object is made on the first call and never deleted. Every kind answers this same object,
  // as the host program checks with kinds 1 and 0.
  static CUIPaletteManager* s_instance = new CUIPaletteManager;
  try {
    outside::CCallRecord("SkinKit", "CUIPaletteManager::GetInstance").Arg("kind", kind).Write();
  } catch (...) {}
  return s_instance;
}

void CUIPaletteManager::SetSkinMode(int mode, bool repaint, bool notify) {
  // The values are stored before the record is written, so a failure while noting the call still
  // keeps them.
  m_nSkinMode = mode;
  m_bRepaint = repaint;
  m_bNotify = notify;
  try {
    outside::CCallRecord("SkinKit", "CUIPaletteManager::SetSkinMode")
        .Arg("mode", mode)
        .Arg("repaint", repaint)
        .Arg("notify", notify)
        .Write();
  } catch (...) {}
}

int CUIPaletteManager::GetSkinMode() const { return m_nSkinMode; }

}  // namespace DuiLib
