// The save dialog: scripted answers (offered path kept, another chosen, cancelled, none
// left), the buffer's limit, and the real Qt dialog when there is no script.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "test_support.h"
#include "testsupport/qt/QtTestApplication.h"
#include "testsupport/ScopedEnv.h"

namespace {

// Holds the path and title buffers that ofn points into. `size` sets nMaxFile, which may be
// smaller than the array so the limit can be tested. The offered path must be shorter than
// MAX_PATH characters to fit with its terminator.
struct CSaveRequest {
  WCHAR file[MAX_PATH] = L"";
  WCHAR title[MAX_PATH] = L"";
  OPENFILENAMEW ofn{};
  explicit CSaveRequest(const std::wstring& offered, DWORD size = MAX_PATH) {
    offered.copy(file, offered.size());
    file[offered.size()] = L'\0';
    ofn.lStructSize = sizeof(ofn);
    ofn.lpstrFile = file;
    ofn.nMaxFile = size;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = MAX_PATH;
  }
};

TEST(SaveDialog, ScriptedAnswersKeepChooseOrCancel) {
  testsupport::CTempFolder tmp;
  testsupport::CScopedEnv script{"PLATFORM_FILEDIALOG_SCRIPT", tmp.Native("script")};
  // Each GetSaveFileNameW call below takes the next answer in turn; the fifth call finds none left
  // and fails.
  std::ofstream(tmp.Native("script")) << "IDOK\n\n/data/out/表.csv\nIDCANCEL\nC:\\a\\b\\long-name.csv\n";

  CSaveRequest kept(L"/home/u/Documents\\report.csv");
  ASSERT_TRUE(GetSaveFileNameW(&kept.ofn));
  EXPECT_STREQ(kept.file, L"/home/u/Documents\\report.csv");
  // A backslash counts as a separator: "/home/u/Documents" is 17 characters, so the name starts at
  // 18 and, after "report.", the extension at 25.
  EXPECT_EQ(kept.ofn.nFileOffset, 18);
  EXPECT_EQ(kept.ofn.nFileExtension, 25);
  EXPECT_STREQ(kept.title, L"report.csv");

  CSaveRequest chosen(L"x.csv");
  ASSERT_TRUE(GetSaveFileNameW(&chosen.ofn));
  EXPECT_STREQ(chosen.file, L"/data/out/表.csv");
  EXPECT_STREQ(chosen.title, L"表.csv");

  CSaveRequest cancelled(L"x.csv");
  EXPECT_FALSE(GetSaveFileNameW(&cancelled.ofn));
  // Cancelling is no error: the extended error is 0 and the buffer keeps the offered path.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(cancelled.file, L"x.csv");

  CSaveRequest small(L"x", 8);  // the chosen path needs 21 characters with its end
  EXPECT_FALSE(GetSaveFileNameW(&small.ofn));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  WORD needed = 0;
  // When the buffer is too small, the number of characters needed goes into its first WORD: the
  // scripted path's 20 characters plus the terminator make 21.
  std::memcpy(&needed, small.file, sizeof(needed));
  EXPECT_EQ(needed, 21);

  CSaveRequest noneLeft(L"x.csv");
  EXPECT_FALSE(GetSaveFileNameW(&noneLeft.ofn));

  OPENFILENAMEW bad{};
  EXPECT_FALSE(GetSaveFileNameW(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
}

TEST(SaveDialog, WithoutAScriptARealDialogOffersThePath) {
  testsupport::CScopedEnv noScript{"PLATFORM_FILEDIALOG_SCRIPT", std::nullopt};
  testsupport::CQtApplication app;
  testsupport::CTempFolder tmp;
  QString offeredFolder, offeredName;
  // GetSaveFileNameW runs the dialog's own event loop, so this answer is queued beforehand. It
  // polls every 10 ms until the dialog is the active modal widget, and it captures itself by
  // reference so it can queue itself again.
  std::function<void()> answer = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      QTimer::singleShot(10, answer);
      return;
    }
    offeredFolder = dialog->directory().absolutePath();
    offeredName = dialog->selectedFiles().value(0);
    static_cast<QDialog*>(dialog)->accept();  // public in QDialog
  };
  QTimer::singleShot(0, answer);
  CSaveRequest request(tmp.Wide("saved.csv"));
  ASSERT_TRUE(GetSaveFileNameW(&request.ofn));
  EXPECT_EQ(offeredFolder.toStdString(), tmp.Native());
  EXPECT_EQ(offeredName.toStdString(), tmp.Native("saved.csv"));
  EXPECT_EQ(std::wstring(request.file), win32::FromNativePath(tmp.Native("saved.csv")));
}

}  // namespace
