// Staging reports its progress to the update window as posted WM_UPDATE_PROGRESS messages:
// each package's share starts at trunc((n - 1) x 100 / packages), unpacking fills the first
// half of it and file processing the second, and the last post is 100.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <vector>

#include "COpFile.h"
#include "CZipWriter.h"
#include "TempDir.h"
#include "UpdateMessages.h"
#include "platform/win32.h"

using namespace testutil;

namespace {

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::wstring W(const fs::path& path)
{
  const std::string text = path.string();
  return std::wstring(text.begin(), text.end());
}

TEST(StagingProgress, ThreePackagesStartAt0_33_66AndEndAt100)
{
  static int argc = 1;
  static char name[] = "staging_tests";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const std::wstring cls = L"StagingProgress" + std::to_wstring(getpid());
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, cls.c_str(), L"progress", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);

  CTempDir dir;
  std::vector<std::wstring> archives;
  for (int n = 0; n < 3; ++n) {
    const fs::path zipPath = dir / ("p" + std::to_string(n) + ".zip");
    CZipWriter zip;
    ASSERT_TRUE(zip.Create(zipPath.string()));
    for (int f = 0; f < 4; ++f)
      ASSERT_TRUE(zip.AddFile("f" + std::to_string(f) + ".txt", "package " + std::to_string(n), 0644, 1700000000));
    ASSERT_TRUE(zip.Close());
    archives.push_back(W(zipPath));
  }
  fs::create_directories(dir / "inst");
  COpFile op;
  op.m_hProgressWnd = window;
  op.m_nProgressMsg = WM_UPDATE_PROGRESS;
  ASSERT_TRUE(op.UpdateToReadyDir(archives, W(dir / "inst"), W(dir / "inst/update/unzip"), W(dir / "inst/update/ready")));

  std::vector<WPARAM> posted;
  MSG msg{};
  while (PeekMessageW(&msg, window, WM_UPDATE_PROGRESS, WM_UPDATE_PROGRESS, PM_REMOVE))
    posted.push_back(msg.wParam);
  DestroyWindow(window);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.front(), 0u);
  EXPECT_EQ(posted.back(), 100u);
  EXPECT_TRUE(std::is_sorted(posted.begin(), posted.end()));
  for (WPARAM start : {33u, 66u})
    EXPECT_NE(std::find(posted.begin(), posted.end(), start), posted.end()) << start;
  // Unpacking covers the first half of each share, file processing the second.
  for (WPARAM half : {16u, 49u, 82u})
    EXPECT_NE(std::find(posted.begin(), posted.end(), half), posted.end()) << half;
}

}  // namespace
