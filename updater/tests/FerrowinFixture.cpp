/*
 * Builds a throwaway installation of the updater for the program tests, and starts its programs
 * with environments of their own. The CSampleInstall constructor creates the folder tree and a
 * sibling package folder, and starts a testbed server for that package folder. It then copies in
 * the updater and the sample client and writes the configuration files. The destructor ends
 * whatever is still running from the folder. CProcess and HeadlessEnv supply the environment that
 * the updater under test needs.
 */
#include "FerrowinFixture.h"

#include <sstream>

namespace ferrowintest {

const char* const kClientTitle = "青川终端";

namespace {

void CopyProgram(const fs::path& from, const fs::path& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  // replace sets exactly these bits, so the copy is runnable by its owner whatever bits the source
  // had.
  fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec, fs::perm_options::replace);
}

testsupport::ChildOptions WithEnvironment(const std::map<std::string, std::string>& env) {
  testsupport::ChildOptions options = testsupport::Quiet({});
  options.environment = env;
  return options;
}

}  // namespace

CSampleInstall::CSampleInstall(const fs::path& folder, const InstallOptions& options) : m_folder(folder) {
  fs::create_directories(folder / "config");
  // The package folder sits beside the installation, not inside it, for example /t/inst gives
  // /t/inst.server.
  const fs::path served = folder.parent_path() / (folder.filename().string() + ".server");
  fs::create_directories(served / "packs");
  testsupport::WriteFile(served / "packs" / "servicepacksNum.xml",
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<ServicePacksNum build_option=\"1.0.0\" VERSION_ID=\"1.0.0\" LIVEUPDATE_ID=\"5\" "
                         "LIVEUPDATE_SUB_ID=\"0\"/>\n");
  m_server = std::make_unique<testbed::CTestbedProcess>(served.string());
  // If the server does not start, a fixed loopback address still fills OUTSIDE_DOWNLOAD_URL, so
  // the ini is always complete.
  const std::string packs = m_server->Start() ? m_server->Url("/packs") : "http://127.0.0.1:9/packs";
  CopyProgram(fs::path(SUITE_BIN_DIR) / "ferrowin.exe", folder / "ferrowin.exe");
  CopyProgram(testsupport::SampleClientPath(), folder / "orbapp.exe");
  // An empty tradeBinFile copies nothing and leaves TRADE_BIN_FILE blank.
  if (!options.tradeBinFile.empty()) CopyProgram(testsupport::SampleClientPath(), folder / options.tradeBinFile);
  std::ostringstream ini;
  ini << "[LIVEUPDATE_CFG]\r\n"
      << "OUTSIDE_DOWNLOAD_URL=" << packs << "\r\n"
      << "BIN_FILE=orbapp.exe\r\n"
      << "TRADE_BIN_FILE=" << options.tradeBinFile << "\r\n"
      << "SPLASH_BMP_FILE=splash.bmp\r\n"
      << "LIVEUPDATE_DIALOG_WINDOW_NAME=青川升级\r\n"
      << "LIVEUPDATE_VERSION=1.0.0\r\n"
      << "LIVEUPDATE_PRODUCT_VERSION=1.0.0\r\n"
      << "LIVEUPDATE_ID=5\r\n"
      << "STATUS_BAR_TEXT_COLOR=" << options.textColor << "\r\n";
  testsupport::WriteFile(folder / "config" / "liveupdatecfg.ini", ini.str());
  testsupport::WriteFile(folder / "config" / "liveupdatecfg_ex.ini",
                         "[LIVEUPDATE_CFG]\r\nLIVEUPDATE_FLAG=" + std::to_string(options.liveUpdateFlag) + "\r\n");
  testsupport::WriteFile(folder / "update.ini", "[update]\r\nversion=5\r\n");
  // Lists only files that the constructor creates, so a fresh installation has no missing client
  // files.
  testsupport::WriteFile(folder / "orb7_filelist.lst", "orbapp.exe\r\nconfig\\liveupdatecfg.ini\r\n");
}

// The server is released only after this body runs, because members are destroyed after the
// destructor.
CSampleInstall::~CSampleInstall() { testsupport::EndProgramsIn(m_folder); }

CProcess::CProcess(const fs::path& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env)
    : CChildProcess(program.string(), args, WithEnvironment(env)) {}

std::map<std::string, std::string> HeadlessEnv(const fs::path& folder) {
  return {{"QT_QPA_PLATFORM", "offscreen"},
          {"PLATFORM_MESSAGEBOX_SCRIPT", (folder / "boxes.txt").string()},
          {"PLATFORM_MESSAGEBOX_TRANSCRIPT", (folder / "boxes.jsonl").string()}};
}

}  // namespace ferrowintest
