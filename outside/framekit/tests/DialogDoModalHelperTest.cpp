// The modal helper disables the MFC window that hosts a Qt dialog while it runs, and gives
// back exactly what it took.
#include <gtest/gtest.h>

#include <QDialog>

#include "EnvKit.h"
#include "FrameKit.h"
#include "platform/win32/ui/qt_bridge.h"

namespace {

// A visible top-level window with no owner, used as a frame of the window layer.
HWND Frame() {
  return CreateWindowExW(0, L"#32770", L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                         nullptr, nullptr);
}

HWND Handle(QWidget* widget) { return win32::WindowHandleOf(widget); }

// Each test gets a fresh global environment whose main frame is m_main, the fallback host when
// FindWorkspace finds nothing else.
class ModalHelper : public ::testing::Test {
 protected:
  void SetUp() override {
    m_env = CGlobalEnv::InitGlobalEnv();
    m_main = Frame();
    m_env->m_hMainFrameWnd = m_main;
  }
  void TearDown() override {
    DestroyWindow(m_main);
    m_env = nullptr;
    CGlobalEnv::UninitGlobalEnv();
  }
  CComPtr<CGlobalEnv> m_env;
  HWND m_main = nullptr;
};

TEST_F(ModalHelper, TheHostingWindowIsFoundFromTheDialogOrElseIsTheMainFrame) {
  HWND other = Frame();
  HWND panel =
      CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, other, nullptr, nullptr, nullptr);
  QDialog parentless;
  QDialog insidePanel(win32::WidgetFromHandle(panel));  // a Qt dialog over a window of the layer
  QWidget plainQt;
  QDialog overPlainQt(&plainQt);
  // A Qt window placed in a child window of `other`, as QWinWidget places itself.
  QWidget qtHost;
  HWND qtHostHandle = Handle(&qtHost);
  SetWindowLongW(qtHostHandle, GWL_STYLE, static_cast<LONG>(WS_CHILD));
  // With panel as its parent, HostOfQtWindow climbs from this Qt window's handle to panel and then
  // to its top level, `other`.
  SetParent(qtHostHandle, panel);
  QDialog overQtHost(&qtHost);
  QWidget inQtHost(&qtHost);
  QDialog overChildOfQtHost(&inQtHost);
  // The owner is `other`, so HostOfLayerWindow reaches it through GW_OWNER.
  HWND owned = CreateWindowExW(0, L"#32770", L"", WS_POPUP, 0, 0, 50, 50, other, nullptr, nullptr, nullptr);
  // TopLevelOf climbs from this child to `owned` first, then the owner link leads to `other`.
  HWND ownedChild = CreateWindowExW(0, L"Static", L"", WS_CHILD, 0, 0, 5, 5, owned, nullptr, nullptr, nullptr);
  struct Case {
    const char* name;
    HWND dialog;
    HWND host;
  } cases[] = {
      {"a Qt dialog without a parent", Handle(&parentless), m_main},
      {"a Qt dialog over a child window", Handle(&insidePanel), other},
      {"a Qt dialog over a plain Qt widget", Handle(&overPlainQt), m_main},
      {"a Qt dialog over a Qt window placed in a child window", Handle(&overQtHost), other},
      {"a Qt dialog over a child of that Qt window", Handle(&overChildOfQtHost), other},
      {"the Qt window placed in a child window itself", qtHostHandle, other},
      {"a window-layer pop-up owned by a frame", owned, other},
      {"a child of that pop-up", ownedChild, other},
      {"an unowned window-layer pop-up", other, m_main},
      {"an unknown handle", reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFFFF0)), m_main},
      {"no handle", nullptr, m_main},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For every case the expected host is disabled, then enabled again, while the Qt windows stay
    // enabled throughout.
    DialogDoModalHelper helper(c.dialog);
    EXPECT_EQ(helper.workspaceWnd(), c.host);
    helper.disableWorkspaceWnd();
    EXPECT_FALSE(IsWindowEnabled(c.host));
    EXPECT_TRUE(plainQt.isEnabled());  // never a Qt window
    EXPECT_TRUE(IsWindowEnabled(qtHostHandle));
    helper.enableWorkspaceWnd();
    EXPECT_TRUE(IsWindowEnabled(c.host));
  }
  // Destroying `other` also destroys panel, owned and ownedChild, its child and owned windows.
  DestroyWindow(other);
}

TEST_F(ModalHelper, OnlyWhatWasTakenIsGivenBackAndTheEndGivesItBack) {
  QDialog dialog;
  {
    DialogDoModalHelper helper(Handle(&dialog));
    helper.disableWorkspaceWnd();
    // The second call returns early because m_disabled is already set, so a single enable restores
    // the window.
    helper.disableWorkspaceWnd();
    EXPECT_FALSE(IsWindowEnabled(m_main));
  }  // ended without enableWorkspaceWnd: an exception left the modal run
  // The destructor calls enableWorkspaceWnd, which re-enables the frame it disabled.
  EXPECT_TRUE(IsWindowEnabled(m_main));

  EnableWindow(m_main, FALSE);  // disabled by someone else
  {
    DialogDoModalHelper helper(Handle(&dialog));
    // The frame is already disabled, so disableWorkspaceWnd returns before setting m_disabled, and
    // neither enable nor the destructor turns it back on.
    helper.disableWorkspaceWnd();
    helper.enableWorkspaceWnd();
    EXPECT_FALSE(IsWindowEnabled(m_main));
  }
  EXPECT_FALSE(IsWindowEnabled(m_main));
  EnableWindow(m_main, TRUE);

  m_env->m_hMainFrameWnd = nullptr;  // no main frame: nothing to disable, nothing breaks
  // MainFrame() finds no frame, so FindWorkspace returns null, and both calls return early:
  // disable on the null m_workspace, enable on the unset m_disabled.
  DialogDoModalHelper helper(Handle(&dialog));
  EXPECT_EQ(helper.workspaceWnd(), nullptr);
  helper.disableWorkspaceWnd();
  helper.enableWorkspaceWnd();
}

}  // namespace
