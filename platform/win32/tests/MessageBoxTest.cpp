// MessageBoxW: scripted answers are shared in order by every process of a run, each box
// is written to the transcript, and without a script a real dialog is shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "test_support.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ScopedEnv.h"

namespace {

using namespace testing_support;

// Each test gets a fresh temp folder, and both variables name files inside it.
class CScriptedBoxes : public ::testing::Test {
 protected:
  testsupport::CTempFolder m_tmp;
  // m_tmp is declared first because members are built in declaration order and these two call
  // m_tmp.Native.
  testsupport::CScopedEnv m_script{"PLATFORM_MESSAGEBOX_SCRIPT", m_tmp.Native("script")};
  testsupport::CScopedEnv m_transcript{"PLATFORM_MESSAGEBOX_TRANSCRIPT", m_tmp.Native("transcript")};
};

TEST_F(CScriptedBoxes, AnswersAreTakenInOrderAcrossProcessesAndEveryBoxIsTranscribed) {
  // Once the empty line is skipped and the blanks and CR around IDNO are trimmed, four answers
  // remain: IDYES here, IDNO for the helper, IDMAYBE (no known answer, so the box yields 0) and
  // IDOK; the fifth box finds none left and also yields 0.
  std::ofstream(m_tmp.Native("script")) << "IDYES\n\n  IDNO \r\nIDMAYBE\nIDOK\n";
  // MB_YESNO (4) | MB_ICONQUESTION (0x20) gives type 36, the value in the first transcript record.
  EXPECT_EQ(MessageBoxW(nullptr, L"\u6570\u636E \"quoted\" \\ path\nline", L"\u63D0\u793A", MB_YESNO | MB_ICONQUESTION),
            IDYES);
  // A second process takes the next answer.
  PROCESS_INFORMATION other = StartHelper(L"messagebox " + Quoted(m_tmp.Native("result")) + L" Other Text 32");
  ASSERT_NE(other.hProcess, nullptr);
  // The helper writes the value its box returned: 7 is IDNO, the second answer.
  EXPECT_EQ(WaitForFile(m_tmp.Native("result")), "7");
  EndAndClose(other);
  EXPECT_EQ(MessageBoxW(nullptr, L"unknown answer", L"c", MB_OK), 0);
  // A null caption is recorded as "Error"; MB_OKCANCEL is type 1.
  EXPECT_EQ(MessageBoxW(nullptr, L"t", nullptr, MB_OKCANCEL), IDOK);
  EXPECT_EQ(MessageBoxW(nullptr, L"no answer left", L"c", MB_OK), 0);

  // One JSON object a line, in the order the boxes were shown, the helper's box included; quote,
  // backslash and newline are escaped, and an unknown or missing answer is null.
  EXPECT_EQ(
      ReadFile(m_tmp.Native("transcript")),
      "{\"caption\":\"\xE6\x8F\x90\xE7\xA4\xBA\",\"text\":\"\xE6\x95\xB0\xE6\x8D\xAE \\\"quoted\\\" \\\\ path\\nline\","
      "\"type\":36,\"answer\":\"IDYES\"}\n"
      "{\"caption\":\"Other\",\"text\":\"Text\",\"type\":32,\"answer\":\"IDNO\"}\n"
      "{\"caption\":\"c\",\"text\":\"unknown answer\",\"type\":0,\"answer\":null}\n"
      "{\"caption\":\"Error\",\"text\":\"t\",\"type\":1,\"answer\":\"IDOK\"}\n"
      "{\"caption\":\"c\",\"text\":\"no answer left\",\"type\":0,\"answer\":null}\n");
}

TEST(MessageBox, WithoutAScriptARealDialogIsShownWithItsButtonsIconAndDefault) {
  testsupport::CQtApplication app;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  bool defaultIsNo = false;
  // Presses the default button of the box once it is up.
  std::function<void()> answer = [&] {
    // The dialog may not be modal yet when the timer fires, so the lambda re-arms itself every 10
    // ms until it is.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      QTimer::singleShot(10, answer);
      return;
    }
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
    box->defaultButton()->click();
  };
  QTimer::singleShot(0, answer);
  // MB_DEFBUTTON2 makes No the default, so pressing the default returns IDNO.
  EXPECT_EQ(MessageBoxW(nullptr, L"\u6570\u636E", L"\u63D0\u793A", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(title, QString::fromUtf8("\xE6\x8F\x90\xE7\xA4\xBA"));
  EXPECT_EQ(text, QString::fromUtf8("\xE6\x95\xB0\xE6\x8D\xAE"));
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(buttons, 2);
  EXPECT_TRUE(defaultIsNo);
}

}  // namespace
