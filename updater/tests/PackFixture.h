// Common ground of the permission, package list and download tests: an installation folder
// ("inst") laid out as the updater finds it, the updater log inside it, and a testbed server
// whose data folder ("srv") plays the update service and the package server.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CUpdateWork.h"
#include "LiveUpdateCfg.h"
#include "LogFile.h"
#include "md5/Md5Digest.h"
#include "platform/win32.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace packtest {

// The update work with the window's notifications recorded.
class CRecordingWork : public CUpdateWork {
 public:
  void SendUpdateStatus(const std::wstring& text) override { m_statuses.push_back(text); }
  void PostMsgDownFinishFlag() override { ++m_downFinishPosts; }
  void ShowMissingFilesDialog() override { ++m_missingFilesDialogs; }

  std::vector<std::wstring> m_statuses;
  int m_downFinishPosts = 0;
  int m_missingFilesDialogs = 0;
};

// One package of a list file as the server offers it.
struct ListedPack {
  std::string name;
  long long size;
  std::string md5;
  std::string extra;  // further attributes, written as they stand
};

inline std::string Md5Of(const std::string& bytes) {
  Md5Digest md5;
  md5.Update(bytes.data(), bytes.size());
  return md5.HexDigest();
}

// A list file: the root's attributes as they stand, then one element per package.
inline std::string ListXml(const std::string& rootAttributes, const std::vector<ListedPack>& packs) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ServicePacksNum " + rootAttributes + ">\n";
  for (const ListedPack& p : packs)
    xml += "  <" + p.name + " size=\"" + std::to_string(p.size) + "\" md5=\"" + p.md5 + "\" " + p.extra + "/>\n";
  return xml + "</ServicePacksNum>\n";
}

class PackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_root + "/srv");
    std::filesystem::create_directories(m_root + "/inst/update");
    LogFile::GetInstance()->SetPath(InstallDir() + L"\\Logs\\ferrowin.log");
    m_server = std::make_unique<testbed::CTestbedProcess>(m_root + "/srv");
    ASSERT_TRUE(m_server->Start());
    WriteInstallation();
  }

  void TearDown() override {
    LogFile::GetInstance()->Dispose();
    m_work.reset();
    m_server.reset();
  }

  // config\liveupdatecfg.ini of an installation at package (120, 3) of line "orb7_release",
  // changed by `changes` (an empty value leaves the key out), and a fresh update work that
  // has read it.
  void WriteInstallation(const std::map<std::string, std::string>& changes = {}) {
    // The sample installation's file, its addresses on this test's server.
    std::map<std::string, std::string> keys = {
        {"OUTSIDE_DOWNLOAD_URL", Url("/outside")}, {"CONFIG_SYSTEM_UPDATE_CONTROL", "TRUE"},
        {"CONFIG_SYSTEM_CLIENT_TYPE", "orb7"},     {"CONFIG_SYSTEM_UPGRADE_URL", Url("")},
        {"CONFIG_SYSTEM_DOWN_URL", Url("/packs")},
    };
    for (const auto& [key, value] : changes) keys[key] = value;
    WriteInst("config/liveupdatecfg.ini", LiveUpdateCfg(keys));
    if (!ExistsInst("USEROWNERID.ini")) WriteInst("USEROWNERID.ini", "[config]\r\nownerId={0A1B-2C3D}\r\n");
    if (!ExistsInst("update.ini")) WriteInst("update.ini", "[update]\r\nversion=7.2.1\r\n");
    NewWork();
  }

  void NewWork() {
    m_work = std::make_unique<CRecordingWork>();
    ASSERT_TRUE(m_work->m_opFile.Init(InstallDir(), kWindow, L"1.0.0"));
  }

  std::string Url(const std::string& path) const { return m_server->Url(path); }
  std::wstring WideUrl(const std::string& path) const { return win32::Utf8ToWide(Url(path)); }
  std::wstring InstallDir() const { return win32::Utf8ToWide(m_root + "/inst"); }
  std::wstring UpdateDir() const { return InstallDir() + L"\\update"; }
  std::wstring ListPath() const { return UpdateDir() + L"\\servicepacksNum.xml"; }

  void WriteFile(const std::string& path, const std::string& bytes) const { testsupport::WriteFile(path, bytes); }
  std::string ReadFile(const std::string& path) const { return testsupport::ReadFile(path); }
  void WriteInst(const std::string& relative, const std::string& bytes) const {
    WriteFile(m_root + "/inst/" + relative, bytes);
  }
  std::string ReadInst(const std::string& relative) const { return ReadFile(m_root + "/inst/" + relative); }
  bool ExistsInst(const std::string& relative) const { return std::filesystem::exists(m_root + "/inst/" + relative); }
  void RemoveInst(const std::string& relative) const { std::filesystem::remove(m_root + "/inst/" + relative); }
  void Serve(const std::string& urlPath, const std::string& bytes) const {
    WriteFile(m_root + "/srv" + urlPath, bytes);
  }

  // Pseudo-random bytes, a different sequence for every seed.
  static std::string Bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  }

  std::string Log() const { return ReadInst("Logs/ferrowin.log"); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  void ClearLog() const { RemoveInst("Logs/ferrowin.log"); }

  // A key of config\liveupdatecfg_ex.ini.
  std::wstring CfgEx(const wchar_t* section, const wchar_t* key) const {
    wchar_t value[256] = {};
    GetPrivateProfileStringW(section, key, L"", value, 256, (InstallDir() + L"\\config\\liveupdatecfg_ex.ini").c_str());
    return value;
  }

  // The server's requests for urlPath, oldest first (HEAD probes left out unless asked for).
  // The server logs a request once it has answered it, which may be just after the client
  // has gone on: wait until at least `atLeast` are there (or a generous time has passed).
  std::vector<Json::Value> Requests(const std::string& urlPath, size_t atLeast = 0, bool withHead = false) const {
    std::vector<Json::Value> found;
    testsupport::WaitUntil(
        [&] {
          found.clear();
          for (const std::string& line : m_server->LogLines()) {
            Json::Value request;
            std::istringstream(line) >> request;
            if (request["path"].asString() == urlPath && (withHead || request["method"].asString() != "HEAD"))
              found.push_back(request);
          }
          return found.size() >= atLeast;
        },
        std::chrono::seconds(30));
    return found;
  }

  static inline const HWND kWindow = reinterpret_cast<HWND>(static_cast<intptr_t>(0x4321));
  testsupport::CTempFolder m_temp{"packlist-test"};
  const std::string m_root = m_temp.Native();
  std::unique_ptr<testbed::CTestbedProcess> m_server;
  std::unique_ptr<CRecordingWork> m_work;
};

}  // namespace packtest
