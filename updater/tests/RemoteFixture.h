// A temporary installation folder with the updater log inside it, for the remote switch tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "COpFile.h"
#include "LogFile.h"
#include "platform/win32.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"
#include "updater/tests/ProxyPeers.h"

namespace remotetest {

class RemoteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    LogFile::GetInstance()->SetPath(win32::Utf8ToWide(m_dir + "/Logs/ferrowin.log"));
    m_op.m_strInstallDir = InstallDir();
  }

  std::wstring InstallDir() const { return win32::Utf8ToWide(m_dir); }

  // Writes a file of the installation ("config/user/lastuser.ini"), making its folders.
  void Write(const std::string& relative, const std::string& content) { m_temp.Write(relative, content); }
  std::string Read(const std::string& relative) const { return testsupport::ReadFile(m_dir + "/" + relative); }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(m_dir + "/" + relative); }
  std::string Log() const { return Read("Logs/ferrowin.log"); }

  // The last user "u1" whose rights file names the template.
  void LastUserWithTemplate(const std::string& templateName) {
    Write("config/user/lastuser.ini", "[config]\nname=u1\n");
    Write("config/user/u1/userrightcfg.ini",
          templateName.empty() ? "[config]\n" : "[config]\npathName=" + templateName + "\n");
  }

  testsupport::CTempFolder m_temp{"remote-test"};
  const std::string m_dir = m_temp.Native();
  COpFile m_op;
};

}  // namespace remotetest
