// CUpdateWork: what the run tells the update window, as the messages the window handles. They
// are sent, so the worker goes on only once the window has taken them; the progress is posted
// (COpFile::PostProgress).
#include "CUpdateWork.h"
#include "UpdateMessages.h"

namespace {

void SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window) SendMessageW(window, message, wParam, lParam);
}

}  // namespace

void CUpdateWork::SendUpdateStatus(const std::wstring& text) {
  SendToWindow(m_opFile.m_hProgressWnd, WM_UPDATE_STATUS, reinterpret_cast<WPARAM>(text.c_str()), 0);
}

void CUpdateWork::ShowSkipButton(bool show) { SendToWindow(m_opFile.m_hProgressWnd, WM_UPDATE_SKIPBUTTON, show, 0); }

void CUpdateWork::AnnounceForcedRestart(int force) {
  SendToWindow(m_opFile.m_hProgressWnd, WM_UPDATE_FORCERESTART, 0, force);
}

void CUpdateWork::ShowMissingFilesDialog() { SendToWindow(m_opFile.m_hProgressWnd, WM_UPDATE_MISSINGFILES, 0, 0); }

// The client is told by the update window, which finds the client's main window and tries
// again later when it is not open yet.
void CUpdateWork::PostMsgDownFinishFlag() {}
