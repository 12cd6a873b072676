// Staging reports its progress to the update window as posted WM_UPDATE_PROGRESS messages:
// each package's share starts at trunc((n - 1) x 100 / packages), unpacking fills the first
// half of it and file processing the second, and the last post is 100.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "COpFile.h"
#include "CZipWriter.h"
#include "ProgressWindow.h"
#include "UpdateMessages.h"
#include "platform/win32.h"
#include "testsupport/TempFolder.h"

namespace {

TEST(StagingProgress, ThreePackagesStartAt0_33_66AndEndAt100) {
  updatertest::CProgressWindow window;
  testsupport::CTempFolder dir("staging-progress");
  std::vector<std::wstring> archives;
  for (int n = 0; n < 3; ++n) {
    const std::string zipPath = dir.Native("p" + std::to_string(n) + ".zip");
    CZipWriter zip;
    ASSERT_TRUE(zip.Create(zipPath));
    for (int f = 0; f < 4; ++f)
      ASSERT_TRUE(zip.AddFile("f" + std::to_string(f) + ".txt", "package " + std::to_string(n), 0644, 1700000000));
    ASSERT_TRUE(zip.Close());
    archives.push_back(dir.Wide("p" + std::to_string(n) + ".zip"));
  }
  testsupport::fs::create_directories(dir / "inst");
  COpFile op;
  op.m_hProgressWnd = window.Handle();
  op.m_nProgressMsg = WM_UPDATE_PROGRESS;
  ASSERT_TRUE(
      op.UpdateToReadyDir(archives, dir.Wide("inst"), dir.Wide("inst/update/unzip"), dir.Wide("inst/update/ready")));

  window.TakeQueued();
  std::vector<WPARAM> posted;
  for (const updatertest::Post& post : window.Posts()) posted.push_back(post.wParam);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted.front(), 0u);
  EXPECT_EQ(posted.back(), 100u);
  EXPECT_TRUE(std::is_sorted(posted.begin(), posted.end()));
  for (WPARAM start : {33u, 66u}) EXPECT_NE(std::find(posted.begin(), posted.end(), start), posted.end()) << start;
  // Unpacking covers the first half of each share, file processing the second.
  for (WPARAM half : {16u, 49u, 82u}) EXPECT_NE(std::find(posted.begin(), posted.end(), half), posted.end()) << half;
}

}  // namespace
