// What the add-stocks tests share: the installation each test runs in (the built skin, the
// market-data centre's stock file and settings), the environment with its hot-key manager and
// the centre made in that installation, the calls the stand-ins note, and scripted message
// boxes.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "EnvKit.h"
#include "PkInstalledSkin.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "datahub/DataHubControl.h"
#include "outside/recorder/ProgramFolder.h"
#include "testsupport/HostProgram.h"
#include "platform/win32/text.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"

namespace addstocks_test {

inline std::string ReadBytes(const std::string& path, bool mustExist = true) {
  EXPECT_TRUE(!mustExist || std::filesystem::is_regular_file(path)) << path;
  return testsupport::ReadFile(path);
}

// The built skin, the sample stocks of the comparison, and `extra` files.
inline std::map<std::string, std::string> Installation(const std::map<std::string, std::string>& extra = {}) {
  std::map<std::string, std::string> files = PkInstalledSkin();
  files["config/datahub/stocks.json"] = ReadBytes(SUITE_SOURCE_DIR "/testbed/data/pk/config/datahub/stocks.json");
  for (const auto& [name, content] : extra) files[name] = content;
  return files;
}

// datahub.ini naming the report server.
inline std::string CentreSettings(const std::string& server) {
  return "[url]\ndatahub_domain_name=" + server + "/\n[datahub]\n[system]\n";
}

inline std::string InstallFolder() { return win32::WideToUtf8(outside::ProgramFolder()); }

// The environment of one test inside its installation: calls noted in calls.jsonl there,
// message boxes answered IDOK and kept in a transcript, the centre made over the
// installation's config/datahub when `withCentre`.
class CEnvironment {
 public:
  explicit CEnvironment(bool withCentre = true)
      : m_calls("OUTSIDE_CALL_LOG", InstallFolder() + "/calls.jsonl"),
        m_script("PLATFORM_MESSAGEBOX_SCRIPT", InstallFolder() + "/boxes.script"),
        m_transcript("PLATFORM_MESSAGEBOX_TRANSCRIPT", InstallFolder() + "/boxes.jsonl") {
    {
      QFile script(QString::fromStdString(InstallFolder() + "/boxes.script"));
      if (script.open(QIODevice::WriteOnly)) script.write("IDOK\nIDOK\nIDOK\nIDOK\n");
    }
    m_env = CGlobalEnv::InitGlobalEnv();
    if (withCentre) {
      m_centre = CDataHubControl::CreateDataMgr(outside::ProgramFolder());
      CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
    }
  }
  ~CEnvironment() {
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_centre.Release();
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }
  std::vector<Json::Value> Calls(const std::string& call) const {
    return testsupport::CallsNamed(testsupport::ReadJsonLines(InstallFolder() + "/calls.jsonl"), call);
  }
  QString BoxTranscript() const { return QString::fromStdString(ReadBytes(InstallFolder() + "/boxes.jsonl", false)); }
  CDataMgr* Centre() const { return m_centre; }

 private:
  testsupport::CScopedEnv m_calls, m_script, m_transcript;
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CDataMgr> m_centre;
};

}  // namespace addstocks_test

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
