// The running program's folder: the host program's, read whole however deep it lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/HostProgram.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"

namespace {

TEST(PkModuleDirectory, IsTheFolderOfTheRunningProgramNotOfTheLibrary) {
  // The test program's own path, read from the /proc/self/exe link, gives the expected folder, not
  // the library's location.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(moduleDirectory().toStdString(), self.parent_path().string());
}

TEST(PkModuleDirectory, IsReadWholeBeyondMaxPathCharacters) {
  testsupport::CProgramFolder folder;
  std::string deep = "安装 目录";
  while (folder.Native(deep).size() < 400) deep += "/深 层 folder";
  const std::string program = folder.Install("pk-module-directory-probe", deep + "/orbapp.exe");
  testsupport::RunResult run = testsupport::RunProgram(program, {});
  ASSERT_EQ(run.code, 0) << run.output;
  // The probe prints its folder followed by one newline.
  EXPECT_EQ(run.output, folder.Native(deep) + "\n");
}

}  // namespace
