// Common ground of the HTTP client tests: a private folder, the updater log inside it, a
// testbed server over a data folder, and a recorder of the messages posted to windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "LogFile.h"
#include "WindowPost.h"
#include "platform/win32.h"
#include "testbed/server/TestbedProcess.h"
#include "updater/tests/ProxyPeers.h"

namespace nettest {

struct Post {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = testbed::MakeTempDir("net-test");
    ASSERT_FALSE(m_dir.empty());
    std::filesystem::create_directories(m_dir + "/data");
    LogFile::GetInstance()->SetPath(win32::Utf8ToWide(m_dir + "/Logs/ferrowin.log"));
    SetWindowPostFunction([this](HWND window, UINT message, WPARAM w, LPARAM l) {
      std::lock_guard<std::mutex> guard(m_postLock);
      m_posts.push_back({window, message, w, l});
      if (m_onPost) m_onPost(m_posts.back());
      return TRUE;
    });
    m_server = std::make_unique<testbed::CTestbedProcess>(m_dir + "/data");
    ASSERT_TRUE(m_server->Start());
  }

  void TearDown() override {
    SetWindowPostFunction(nullptr);
    m_server.reset();
    std::filesystem::remove_all(m_dir);
  }

  // A data file of pseudo-random bytes; its content.
  std::string MakeDataFile(const std::string& name, size_t size) {
    std::string content(size, '\0');
    std::mt19937 random(static_cast<unsigned>(size));
    for (char& c : content) c = static_cast<char>(random());
    std::filesystem::create_directories(std::filesystem::path(m_dir + "/data/" + name).parent_path());
    std::ofstream(m_dir + "/data/" + name, std::ios::binary) << content;
    return content;
  }

  std::wstring Url(const std::string& path) const { return win32::Utf8ToWide(m_server->Url(path)); }
  std::wstring Local(const std::string& name) const { return win32::Utf8ToWide(m_dir + "/" + name); }
  std::string LocalContent(const std::string& name) const { return ReadWholeFile(m_dir + "/" + name); }
  std::string Log() const { return ReadWholeFile(m_dir + "/Logs/ferrowin.log"); }

  std::vector<Post> Posts() {
    std::lock_guard<std::mutex> guard(m_postLock);
    return m_posts;
  }

  std::string m_dir;
  std::unique_ptr<testbed::CTestbedProcess> m_server;
  std::mutex m_postLock;
  std::vector<Post> m_posts;
  std::function<void(const Post&)> m_onPost;
};

inline HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234)); }

}  // namespace nettest
