// A temporary installation folder with the updater log inside it, for the remote switch tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "COpFile.h"
#include "LogFile.h"
#include "platform/win32.h"
#include "testbed/server/TestbedProcess.h"
#include "updater/tests/ProxyPeers.h"

namespace remotetest {

class RemoteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = testbed::MakeTempDir("remote-test");
    ASSERT_FALSE(m_dir.empty());
    LogFile::GetInstance()->SetPath(win32::Utf8ToWide(m_dir + "/Logs/ferrowin.log"));
    m_op.m_strInstallDir = InstallDir();
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::wstring InstallDir() const { return win32::Utf8ToWide(m_dir); }

  // Writes a file of the installation ("config/user/lastuser.ini"), making its folders.
  void Write(const std::string& relative, const std::string& content) {
    const std::filesystem::path path = m_dir + "/" + relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
  }
  std::string Read(const std::string& relative) const { return nettest::ReadWholeFile(m_dir + "/" + relative); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(m_dir + "/" + relative); }
  std::string Log() const { return Read("Logs/ferrowin.log"); }

  // The last user "u1" whose rights file names the template.
  void LastUserWithTemplate(const std::string& templateName) {
    Write("config/user/lastuser.ini", "[config]\nname=u1\n");
    Write("config/user/u1/userrightcfg.ini", templateName.empty() ? "[config]\n" : "[config]\npathName=" + templateName + "\n");
  }

  std::string m_dir;
  COpFile m_op;
};

}  // namespace remotetest
