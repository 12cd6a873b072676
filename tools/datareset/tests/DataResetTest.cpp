// The data reset tool, run as the real program from a temporary installation beside a
// real client process (the sample client, which holds ClientInstanceMutex and keeps a
// file of its data folder open), with scripted message boxes. Each flow checks the boxes
// shown (text and type), the folders on disk, which clients were ended and started, and
// the exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DataReset.h"
#include "platform/win32.h"
#include "testsupport/Files.h"
#include "testsupport/SampleInstallation.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace fs = std::filesystem;

namespace {

// Each text must match, byte for byte in UTF-8, the text the tool shows, since whole transcript
// lines are compared as strings.
const char kAsk[] = "此功能将您本地数据文件复原到最近一次安装，您确定进行数据复原吗？";
const char kClose[] = "需关闭客户端才能运行此工具，您确定要关闭客户端吗？";
const char kBusy[] = "您的程序被占用，未正常退出，请稍后重试。";
const char kDone[] = "数据复原完成，是否需要打开客户端?";

using testsupport::ReadFile;

// Builds the backup name the tool would make for `t`, in the same fixed-width "databk_" format but
// through strftime. The tool's real name is then bounded by the stamps of the run's start and end.
std::string LocalStamp(std::time_t t) {
  std::tm parts{};
  localtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "databk_%Y%m%d%H%M%S", &parts);
  return text;
}

// The ids of processes whose image is `path`.
std::set<DWORD> ProcessesRunning(const std::string& path) {
  // The image path is compared as plain UTF-8 text, with no case folding or link resolving.
  std::set<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ProcessID);
    if (!h) continue;
    WCHAR image[MAX_PATH] = {};
    if (GetModuleFileNameExW(h, nullptr, image, MAX_PATH) && win32::WideToUtf8(image) == path)
      ids.insert(entry.th32ProcessID);
    CloseHandle(h);
  }
  CloseHandle(snapshot);
  return ids;
}

// Each process is ended with exit code 1 and waited for up to a minute. An id that can no longer
// be opened is skipped.
void EndProcesses(const std::set<DWORD>& ids) {
  for (DWORD id : ids) {
    HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (!h) continue;
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 60000);
    CloseHandle(h);
  }
}

// ElsewhereWithTheMutex runs the client of a second installation under the same mutex name. The
// tool then sees the mutex taken but finds no process of its own image.
enum class Client { None, Running, ElsewhereWithTheMutex };

// Filled positionally by the instantiations below, so the order of these fields must match every
// initializer list there.
struct Flow {
  const char* name;
  bool withArgument;
  Client client;
  std::vector<const char*> answers;
  // One letter per box, in the order shown. ExpectedTranscript pairs them with `answers` in the
  // same order.
  std::string boxes;  // A ask to reset, C ask to close the client, B busy, D done: start the client?
  bool clientEnded;
  bool renamed;
  bool started;
  // Variations of the installation.
  std::string binFile = "Quotes Client.exe";
  std::string clientFile = "Quotes Client.exe";
  bool hasBinFile = true;
  bool hasObjectName = true;
  bool hasDataFolder = true;
  bool backupNameTaken = false;
  bool installedBeyondMaxPath = false;
  // A BIN_FILE leading to the client of the other installation ("elsewhere"): through a link
  // of this name in the installation, or (absoluteLink) as an absolute path of a link to it.
  std::string linkOut = "";
  bool absoluteLink = false;
};

// Prints only the flow's name when gtest reports a failing parameter.
void PrintTo(const Flow& flow, std::ostream* out) { *out << flow.name; }

// The flow name becomes the test's name, so it must be a valid identifier. It is also part of the
// mutex name.
std::string FlowName(const ::testing::TestParamInfo<Flow>& info) { return info.param.name; }

class CDataResetFlow : public ::testing::TestWithParam<Flow> {
 protected:
  // Everything here depends only on the flow parameter. Laying out the files and starting clients
  // waits for the test body.
  void SetUp() override {
    m_root = m_temp.Native();
    m_install = m_root + "/Client Install";
    if (GetParam().installedBeyondMaxPath)
      m_install = m_root + "/" + std::string(120, 'x') + "/" + std::string(120, 'y') + "/Client Install";
    // Adding the pid and the flow name keeps concurrent runs and flows from seeing each other's
    // mutex.
    m_mutexName = "ClientInstance-test-" + std::to_string(getpid()) + "-" + GetParam().name;
    m_binFile = GetParam().binFile;
    if (GetParam().absoluteLink) {
      // The path is kept short so the absolute link fits in the 47 characters that BIN_FILE keeps.
      m_absoluteLink = "/tmp/dr-" + std::to_string(getpid()) + ".exe";  // within BIN_FILE's 47 characters
      m_binFile = m_absoluteLink;
    }
    // The test body writes the answers to the file named by the first variable and compares the
    // file named by the second with ExpectedTranscript.
    m_script = std::make_unique<testsupport::CScopedEnv>("PLATFORM_MESSAGEBOX_SCRIPT", m_root + "/script");
    m_transcript = std::make_unique<testsupport::CScopedEnv>("PLATFORM_MESSAGEBOX_TRANSCRIPT", m_root + "/transcript");
  }

  void TearDown() override {
    if (!m_absoluteLink.empty()) unlink(m_absoluteLink.c_str());
    // Both installations' clients are ended, including any client the tool started, so no process
    // outlives its temporary folder.
    EndProcesses(ProcessesRunning(ClientPath()));
    EndProcesses(ProcessesRunning(m_root + "/elsewhere/" + GetParam().clientFile));
    if (m_client.hProcess) {
      CloseHandle(m_client.hThread);
      CloseHandle(m_client.hProcess);
    }
  }

  std::string ClientPath() const { return m_install + "/" + GetParam().clientFile; }

  // The tool, the client and its settings, a data folder with the user's data, and
  // programs that must never be started.
  void LayOutInstallation(const std::string& folder) {
    const Flow& flow = GetParam();
    fs::create_directories(folder + "/config");
    std::ofstream(folder + "/config/liveupdatecfg.ini")
        << "[LIVEUPDATE_CFG]\n"
        << (flow.hasBinFile ? "BIN_FILE=" + m_binFile + "\n" : "") << "LIVEUPDATE_ID=1\n";
    // The second installation gets the same object_name, so its client holds the same mutex name
    // as this one.
    std::ofstream(folder + "/config/app_cfg.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><app>"
        << (flow.hasObjectName ? "<object_name>" + m_mutexName + "</object_name>" : "")
        << "<name>client</name></app></root>\n";
    fs::copy_file(testsupport::SampleClientPath(), folder + "/" + flow.clientFile);
    fs::copy_file(std::string(SUITE_BIN_DIR) + "/KWDataReset.exe", folder + "/KWDataReset.exe");
    // Programs named by the path up to one of its blanks.
    for (const std::string& decoy : {folder + "/Quotes", folder.substr(0, folder.rfind(' '))}) {
      std::ofstream(decoy) << "#!/bin/sh\necho decoy >> '" << folder << "/client-events.log'\n";
      fs::permissions(decoy, fs::perms::owner_all);
    }
    if (flow.hasDataFolder) {
      fs::create_directories(folder + "/data");
      std::ofstream(folder + "/data/userdata.txt") << "the user's data";
    }
  }

  // Returns only once the client has logged "started <pid>", so its mutex is held and its data
  // file is open before the tool runs.
  PROCESS_INFORMATION StartClient(const std::string& folder) {
    std::wstring program = win32::Utf8ToWide(folder + "/" + GetParam().clientFile);
    std::wstring dir = win32::Utf8ToWide(folder);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(program.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi));
    EXPECT_TRUE(WaitForEvent(folder, "started " + std::to_string(pi.dwProcessId)));
    return pi;
  }

  static bool WaitForEvent(const std::string& folder, const std::string& line) {
    // The trailing newline makes the test wait for a complete line.
    return testsupport::WaitUntil(
        [&] { return testsupport::Contains(testsupport::ClientEvents(folder), line + "\n"); });
  }

  DWORD RunTool() {
    std::wstring program = win32::Utf8ToWide(m_install + "/KWDataReset.exe");
    // The extra argument makes argc 2, and the tool then skips its first question.
    std::wstring line = L"KWDataReset.exe" + std::wstring(GetParam().withArgument ? L" /quiet" : L"");
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
      return 1000;
    DWORD code = 1001;
    if (WaitForSingleObject(pi.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }

  std::string ExpectedTranscript() const {
    const Flow& flow = GetParam();
    std::string out;
    size_t answer = 0;
    for (char box : flow.boxes) {
      const char* text = box == 'A' ? kAsk : box == 'C' ? kClose : box == 'B' ? kBusy : kDone;
      // 0x20 is MB_OK | MB_ICONQUESTION and 0x24 is MB_YESNO | MB_ICONQUESTION, the two types the
      // tool uses.
      int type = box == 'B' ? 0x20 : 0x24;
      // A box shown after the scripted answers run out is recorded with a null answer.
      std::string given = answer < flow.answers.size() ? "\"" + std::string(flow.answers[answer++]) + "\"" : "null";
      out += "{\"caption\":\"提示\",\"text\":\"" + std::string(text) + "\",\"type\":" + std::to_string(type) +
             ",\"answer\":" + given + "}\n";
    }
    return out;
  }

  std::vector<std::string> BackupFolders() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_install))
      if (e.path().filename().string().rfind("databk_", 0) == 0) names.push_back(e.path().filename().string());
    return names;
  }

  testsupport::CTempFolder m_temp{"datareset-test"};
  std::unique_ptr<testsupport::CScopedEnv> m_script, m_transcript;
  std::string m_root, m_install, m_mutexName, m_binFile, m_absoluteLink;
  PROCESS_INFORMATION m_client{};
};

TEST_P(CDataResetFlow, Runs) {
  const Flow& flow = GetParam();
  LayOutInstallation(m_install);
  {
    std::ofstream script(m_root + "/script");
    for (const char* answer : flow.answers) script << answer << "\n";
  }
  if (flow.client == Client::Running) m_client = StartClient(m_install);
  if (flow.client == Client::ElsewhereWithTheMutex) {
    LayOutInstallation(m_root + "/elsewhere");
    m_client = StartClient(m_root + "/elsewhere");
  }
  const std::string elsewhereClient = m_root + "/elsewhere/" + flow.clientFile;
  // Link flows that have no running client elsewhere still need the second installation's client
  // as the link target.
  if ((!flow.linkOut.empty() || flow.absoluteLink) && !fs::exists(m_root + "/elsewhere"))
    LayOutInstallation(m_root + "/elsewhere");
  if (!flow.linkOut.empty()) {
    ASSERT_EQ(symlink(elsewhereClient.c_str(), (m_install + "/" + flow.linkOut).c_str()), 0);
  }
  if (!m_absoluteLink.empty()) {
    ASSERT_EQ(symlink(elsewhereClient.c_str(), m_absoluteLink.c_str()), 0);
  }
  // Taken before the run, so the end of the test can show the tool neither ended nor started the
  // other client.
  const std::set<DWORD> elsewhereBefore = ProcessesRunning(elsewhereClient);
  std::set<std::string> taken;
  if (flow.backupNameTaken) {
    std::time_t now = std::time(nullptr);
    // Every name from now to two minutes ahead already exists. Any stamp the tool makes during the
    // run therefore collides, and its rename must fail.
    for (int s = 0; s <= 120; ++s) taken.insert(LocalStamp(now + s));
    for (const auto& name : taken) fs::create_directory(m_install + "/" + name);
  }
  // Where a program path cut to MAX_PATH would point: a folder with data that is not the client's.
  std::string foreignData;
  if (flow.installedBeyondMaxPath) {
    // Cutting to MAX_PATH - 1 characters gives the path a cut module name would have. Its folder
    // plus "data" is where a tool working from that path would rename, so this folder must
    // survive.
    std::string cut = (m_install + "/KWDataReset.exe").substr(0, MAX_PATH - 1);
    foreignData = cut.substr(0, cut.rfind('/')) + "/data";
    fs::create_directories(foreignData);
  }
  // Client processes already running, so new ones can be told apart after the run.
  const std::set<DWORD> before = ProcessesRunning(ClientPath());

  const std::time_t start = std::time(nullptr);
  EXPECT_EQ(RunTool(), 0u);
  const std::time_t end = std::time(nullptr);

  // Compares every box shown, with its caption, text, type and answer, in order. A missing or
  // extra box fails the whole comparison.
  EXPECT_EQ(ReadFile(m_root + "/transcript"), ExpectedTranscript());

  // Folders.
  std::vector<std::string> backups = BackupFolders();
  if (flow.renamed) {
    if (!flow.started) {
      EXPECT_FALSE(fs::exists(m_install + "/data"));  // only a restarted client makes one
    }
    ASSERT_EQ(backups.size(), 1u);
    // The digits are fixed width behind the same prefix, so string order is time order. For
    // example, "databk_20240131235901" sorts before "databk_20240201000000".
    EXPECT_GE(backups[0], LocalStamp(start));
    EXPECT_LE(backups[0], LocalStamp(end));
    EXPECT_EQ(ReadFile(m_install + "/" + backups[0] + "/userdata.txt"), "the user's data");
  } else {
    // With no rename, the only backup folders are the ones made to be taken, and none may have
    // received the data.
    EXPECT_EQ(backups.size(), taken.size());
    EXPECT_EQ(fs::exists(m_install + "/data/userdata.txt"), flow.hasDataFolder);
    for (const auto& name : taken) EXPECT_TRUE(fs::is_empty(m_install + "/" + name)) << name;
  }

  if (!foreignData.empty()) {
    EXPECT_TRUE(fs::exists(foreignData));
  }

  // Processes.
  if (m_client.hProcess) {
    // A zero timeout only checks the client's state now; WAIT_OBJECT_0 means it has already ended.
    EXPECT_EQ(WaitForSingleObject(m_client.hProcess, 0), flow.clientEnded ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
  }
  std::set<DWORD> after = ProcessesRunning(ClientPath());
  std::set<DWORD> started;
  for (DWORD id : after)
    if (!before.count(id)) started.insert(id);
  // A process counts as started only if it was not running before the run, and exactly one is
  // expected.
  ASSERT_EQ(started.size(), flow.started ? 1u : 0u);
  if (flow.started) {
    // It got past its single-instance test: the tool had let the mutex go.
    EXPECT_TRUE(WaitForEvent(m_install, "started " + std::to_string(*started.begin())));
    // The started client's data file shows it got past startup into the new, empty data folder.
    EXPECT_TRUE(fs::exists(m_install + "/data/quotes.dat"));
  }
  // A missing log reads as having no "decoy" in it.
  EXPECT_EQ(ReadFile(m_install + "/client-events.log").find("decoy"), std::string::npos);
  // The other installation's client is never ended nor started, and its data stays.
  EXPECT_EQ(ProcessesRunning(elsewhereClient), elsewhereBefore);
  if (flow.client == Client::ElsewhereWithTheMutex) {
    EXPECT_EQ(ReadFile(m_root + "/elsewhere/data/userdata.txt"), "the user's data");
  }
}

// 43 + 4 + 8 = 55 characters. The tool's 48-character buffer keeps the first 47, which are
// kCutBinFile, so the client file is given that name.
const std::string kLongBinFile = std::string(43, 'c') + ".exe" + "-cut-off";  // 55 characters
const std::string kCutBinFile = std::string(43, 'c') + ".exe";                // its first 47

// Each line below sets the eight leading fields in order. Later values continue with binFile,
// clientFile, hasBinFile, hasObjectName, hasDataFolder, backupNameTaken, installedBeyondMaxPath,
// linkOut and absoluteLink.
INSTANTIATE_TEST_SUITE_P(
    , CDataResetFlow,
    ::testing::Values(
        // name, argument, client, answers, boxes, client ended, renamed, started
        // clang-format off
        Flow{"NoClientYesYes", false, Client::None, {"IDYES", "IDYES"}, "AD", false, true, true},
        Flow{"FirstQuestionNo", false, Client::None, {"IDNO"}, "A", false, false, false},
        Flow{"ArgumentSkipsTheFirstQuestion", true, Client::None, {"IDYES"}, "D", false, true, true},
        Flow{"LastQuestionNoLeavesTheClientClosed", true, Client::None, {"IDNO"}, "D", false, true, false},
        Flow{"RunningClientYesYesYes", false, Client::Running, {"IDYES", "IDYES", "IDYES"}, "ACD", true, true, true},
        Flow{"RunningClientCloseNo", false, Client::Running, {"IDYES", "IDNO"}, "AC", false, false, false},
        Flow{"RunningClientArgumentYesNo", true, Client::Running, {"IDYES", "IDNO"}, "CD", true, true, false},
        Flow{"MissingDataFolder", true, Client::None, {"IDOK"}, "B", false, false, false, "Quotes Client.exe",
             "Quotes Client.exe", true, true, false},
        Flow{"BackupNameTaken", true, Client::None, {"IDOK"}, "B", false, false, false, "Quotes Client.exe",
             "Quotes Client.exe", true, true, true, true},
        Flow{"MissingBinFileWithRunningClientEndsSilently", true, Client::Running, {"IDYES"}, "C", false, false, false,
             "", "Quotes Client.exe", false},
        Flow{"MissingBinFileStartsNothing", true, Client::None, {"IDYES"}, "D", false, true, false, "",
             "Quotes Client.exe", false},
        Flow{"MissingObjectNameFindsTheClientByItsImage", true, Client::Running, {"IDYES", "IDYES"}, "CD", true, true,
             true, "Quotes Client.exe", "Quotes Client.exe", true, false},
        Flow{"MissingObjectNameNoClient", true, Client::None, {"IDYES"}, "D", false, true, true, "Quotes Client.exe",
             "Quotes Client.exe", true, false},
        Flow{"MutexHeldByAClientElsewhereIsBusy", true, Client::ElsewhereWithTheMutex, {"IDYES", "IDOK"}, "CB", false,
             false, false},
        Flow{"BinFileInAnotherCaseStillFindsTheClient", true, Client::Running, {"IDYES", "IDYES"}, "CD", true, true,
             true, "QUOTES client.EXE", "Quotes Client.exe"},
        Flow{"BinFileIsCutTo47Characters", true, Client::Running, {"IDYES", "IDYES"}, "CD", true, true, true,
             kLongBinFile, kCutBinFile},
        // The program's own path does not fit MAX_PATH: no folder is touched.
        Flow{"InstalledBeyondMaxPath", true, Client::None, {"IDOK"}, "B", false, false, false, "Quotes Client.exe",
             "Quotes Client.exe", true, true, true, false, true},
        // A BIN_FILE that leads out of the installation is no BIN_FILE: the other
        // installation's client (holding the same mutex name) is neither ended nor started.
        Flow{"BinFileWithParentFoldersIsRefused", true, Client::ElsewhereWithTheMutex, {"IDYES"}, "C", false, false,
             false, "../elsewhere/Quotes Client.exe"},
        Flow{"BinFileLinkOutIsRefused", true, Client::ElsewhereWithTheMutex, {"IDYES"}, "C", false, false, false,
             "client-link.exe", "Quotes Client.exe", true, true, true, false, false, "client-link.exe"},
        Flow{"AbsoluteBinFileIsRefused", true, Client::ElsewhereWithTheMutex, {"IDYES"}, "C", false, false, false, "",
             "Quotes Client.exe", true, true, true, false, false, "", true},
        Flow{"BinFileLeavingWithoutRunningClientStartsNothing", true, Client::None, {"IDYES"}, "D", false, true, false,
             "client-link.exe", "Quotes Client.exe", true, true, true, false, false, "client-link.exe"}),
    FlowName);
// clang-format on

TEST(BackupFolderName, IsTheLocalTimeWithFailedPartsAsMinusOneOrZero) {
  // With UTC the expected text is independent of the machine's zone: 1706745541 is 2024-01-31
  // 23:59:01.
  const testsupport::CScopedTimeZone utc("UTC");
  EXPECT_EQ(BackupFolderName(1706745541), L"databk_20240131235901");
  // Converting -1 fails, so year, month and day fall back to 0 and hour, minute and second to -1.
  // "%04d" gives "0000", "%02d" gives "00" twice, and each -1 prints as "-1".
  EXPECT_EQ(BackupFolderName(-1), L"databk_00000000-1-1-1");
}

}  // namespace
