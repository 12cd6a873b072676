// Dialogs from templates: modal runs disable the owner until they end, Enter and Esc go
// through pre-translation to IDOK and IDCANCEL, modeless dialogs stay until destroyed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/mfc.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/qt/QtTestApplication.h"

namespace {

// The tests make windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

constexpr UINT kCheck = WM_APP + 10;

const bool s_templates = [] {
  CDialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.cx = 120;
  t.cy = 50;
  t.items = {{1002, L"Static", L"状态", WS_VISIBLE, 5, 5, 100, 10},
             {IDOK, L"Button", L"OK", WS_VISIBLE, 60, 30, 50, 14}};
  AfxRegisterDialogTemplate(200, t);
  return true;
}();

class COwnerDlg : public CDialog {
 public:
  COwnerDlg() : CDialog(200) {}
};

// Checks its owner from inside its own modal run, then ends with the given result.
class CModalDlg : public CDialog {
 public:
  explicit CModalDlg(CWnd* parent) : CDialog(200, parent) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    PostMessage(kCheck);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kCheck) {
      m_ownerEnabledDuringRun = ::IsWindowEnabled(m_pParentWnd->m_hWnd);
      m_selfEnabled = IsWindowEnabled();
      m_visible = IsWindowVisible();
      if (m_endWith) EndDialog(m_endWith);
      // Keys as the user types them into the running dialog.
      for (int key : m_keys) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(Widget(), &press);
      }
      return 1;
    }
    return CDialog::WindowProc(message, wParam, lParam);
  }
  void OnCancel() override {
    if (m_busy) return;  // a running job ignores Esc
    CDialog::OnCancel();
  }
  int m_endWith = IDOK;
  bool m_busy = false;
  BOOL m_ownerEnabledDuringRun = TRUE, m_selfEnabled = FALSE, m_visible = FALSE;
  std::vector<int> m_keys;
};

TEST(Dialogs, AModalRunDisablesItsOwnerAndEnablesItAfterwards) {
  COwnerDlg owner;
  ASSERT_TRUE(owner.Create(200));
  ASSERT_TRUE(owner.IsWindowVisible());
  CModalDlg modal(&owner);
  EXPECT_EQ(modal.DoModal(), IDOK);
  EXPECT_FALSE(modal.m_ownerEnabledDuringRun);
  EXPECT_TRUE(modal.m_selfEnabled);  // the owner's flag does not reach the dialog it owns
  EXPECT_TRUE(modal.m_visible);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(modal.m_hWnd, nullptr);  // the dialog's window is gone
  owner.DestroyWindow();
}

TEST(Dialogs, EscAndEnterReachTheDialogThroughPreTranslation) {
  COwnerDlg owner;
  ASSERT_TRUE(owner.Create(200));
  struct Case {
    std::vector<int> keys;
    bool busy;
    INT_PTR expected;
  };
  // A busy dialog ignores Esc; Enter then ends it.
  for (const Case& c : {Case{{Qt::Key_Escape}, false, IDCANCEL}, Case{{Qt::Key_Return}, false, IDOK},
                        Case{{Qt::Key_Escape, Qt::Key_Return}, true, IDOK}}) {
    CModalDlg modal(&owner);
    modal.m_endWith = 0;
    modal.m_busy = c.busy;
    modal.m_keys = c.keys;
    EXPECT_EQ(modal.DoModal(), c.expected) << c.keys.front();
  }
  owner.DestroyWindow();
}

TEST(Dialogs, EndingInOnInitDialogSkipsTheRun) {
  class CEndsAtOnce : public CDialog {
   public:
    CEndsAtOnce() : CDialog(200) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      EndDialog(IDCANCEL);
      return TRUE;
    }
  } dlg;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Headless runs answer modal dialogs from the message-box script: the dialog is initialised
// but never shown, noted with its title and template, and ends with the next answer; once
// the script is used up it ends with 0.
TEST(Dialogs, UnderTheScriptDoModalInitialisesNotesAndEndsWithTheNextAnswer) {
  class CTitledDlg : public CDialog {
   public:
    CTitledDlg() : CDialog(200) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      SetWindowText(L"关于 \"示例\"");
      m_initialised = true;
      return TRUE;
    }
    void OnShowWindow(BOOL show, UINT) override { m_shown = m_shown || show; }
    bool m_initialised = false, m_shown = false;
  };
  testsupport::CTempFolder folder;
  folder.Write("script", "IDCANCEL\n\nIDOK\n");
  std::vector<INT_PTR> results;
  {
    const testsupport::CScopedEnv script("PLATFORM_MESSAGEBOX_SCRIPT", folder.Native("script"));
    const testsupport::CScopedEnv transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", folder.Native("transcript"));
    for (int run = 0; run < 3; ++run) {
      CTitledDlg dlg;
      results.push_back(dlg.DoModal());
      EXPECT_TRUE(dlg.m_initialised);
      EXPECT_FALSE(dlg.m_shown);
      EXPECT_EQ(dlg.m_hWnd, nullptr);
    }
  }
  EXPECT_EQ(results, (std::vector<INT_PTR>{IDCANCEL, IDOK, 0}));
  EXPECT_EQ(folder.Read("transcript"),
            "{\"dialog\":200,\"title\":\"关于 \\\"示例\\\"\",\"answer\":\"IDCANCEL\"}\n"
            "{\"dialog\":200,\"title\":\"关于 \\\"示例\\\"\",\"answer\":\"IDOK\"}\n"
            "{\"dialog\":200,\"title\":\"关于 \\\"示例\\\"\",\"answer\":null}\n");
}

TEST(Dialogs, ControlsComeFromTheTemplateAndBindToClasses) {
  class CBound : public CDialog {
   public:
    CBound() : CDialog(200) {}
    CStatic m_status;
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1002, m_status); }
  } dlg;
  ASSERT_TRUE(dlg.Create(200));
  ASSERT_TRUE(dlg.m_status.m_hWnd);
  CString text;
  dlg.m_status.GetWindowText(text);
  EXPECT_EQ(text, L"状态");
  CRect r;
  dlg.m_status.GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  EXPECT_GT(r.left, 0);  // 5 dialog units in
  EXPECT_GT(r.Width(), r.Height());
  EXPECT_EQ(CWnd::FromHandlePermanent(dlg.m_status.m_hWnd), &dlg.m_status);
  HWND hwnd = dlg.m_hWnd;
  ::SendMessageW(hwnd, WM_CLOSE, 0, 0);  // a dialog's close is its cancel: hidden, not destroyed
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_FALSE(dlg.IsWindowVisible());
  dlg.DestroyWindow();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

}  // namespace

namespace {

std::vector<std::string> g_walk;

template <class Base>
class CRecordsPreTranslate : public Base {
 public:
  template <class... Args>
  explicit CRecordsPreTranslate(const char* name, Args... args) : Base(args...), m_name(name) {}
  BOOL PreTranslateMessage(MSG* msg) override {
    g_walk.push_back(m_name);
    return msg->message == WM_APP + 77 && m_name == "main";  // only the main window consumes it
  }
  std::string m_name;
};

TEST(Dialogs, PreTranslationWalksTheTargetItsParentsThenTheMainWindow) {
  CWinApp app;
  CRecordsPreTranslate<CDialog> mainDlg("main", 200u, nullptr);
  ASSERT_TRUE(mainDlg.Create(200));
  app.m_pMainWnd = &mainDlg;
  CRecordsPreTranslate<CDialog> dialog("dialog", 200u, nullptr);
  ASSERT_TRUE(dialog.Create(200));
  CRecordsPreTranslate<CStatic> control("control");
  ASSERT_TRUE(control.SubclassDlgItem(1002, &dialog));

  MSG msg{control.m_hWnd, WM_APP + 76, 0, 0, 0, {0, 0}};
  EXPECT_FALSE(AfxPreTranslateMessage(&msg));
  EXPECT_EQ(g_walk, (std::vector<std::string>{"control", "dialog", "main"}));
  g_walk.clear();
  msg.message = WM_APP + 77;
  EXPECT_TRUE(AfxPreTranslateMessage(&msg));
  g_walk.clear();
  msg.hwnd = mainDlg.m_hWnd;  // the main window is asked once, not twice
  AfxPreTranslateMessage(&msg);
  EXPECT_EQ(g_walk, std::vector<std::string>{"main"});
  app.m_pMainWnd = nullptr;
}

}  // namespace
