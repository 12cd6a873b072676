// Common ground of the HTTP client tests: a private folder, the updater log inside it, a
// testbed server over a data folder, and a window that keeps the progress posted to it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "LogFile.h"
#include "ProgressWindow.h"
#include "platform/win32.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"
#include "updater/tests/ProxyPeers.h"

namespace nettest {

using updatertest::Post;

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir + "/data");
    LogFile::GetInstance()->SetPath(win32::Utf8ToWide(m_dir + "/Logs/ferrowin.log"));
    m_server = std::make_unique<testbed::CTestbedProcess>(m_dir + "/data");
    ASSERT_TRUE(m_server->Start());
  }

  void TearDown() override { m_server.reset(); }

  // A data file of pseudo-random bytes; its content.
  std::string MakeDataFile(const std::string& name, size_t size) {
    std::string content(size, '\0');
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& c : content) c = static_cast<char>(random());
    testsupport::WriteFile(m_dir + "/data/" + name, content);
    return content;
  }

  std::wstring Url(const std::string& path) const { return win32::Utf8ToWide(m_server->Url(path)); }
  std::wstring Local(const std::string& name) const { return win32::Utf8ToWide(m_dir + "/" + name); }
  std::string LocalContent(const std::string& name) const { return testsupport::ReadFile(m_dir + "/" + name); }
  std::string Log() const { return testsupport::ReadFile(m_dir + "/Logs/ferrowin.log"); }

  // The progress window, and a transfer run while it takes its posts.
  HWND Window() const { return m_progress.Handle(); }
  bool WithProgress(const std::function<bool()>& transfer, const std::function<void(const Post&)>& onPost = {}) {
    return m_progress.Run(transfer, onPost);
  }
  const std::vector<Post>& Posts() const { return m_progress.Posts(); }

  testsupport::CTempFolder m_temp{"net-test"};
  const std::string m_dir = m_temp.Native();
  std::unique_ptr<testbed::CTestbedProcess> m_server;
  updatertest::CProgressWindow m_progress;
};

}  // namespace nettest
