// ModuleKit's loader in a real program run from program folders of the tests' own: modules
// come only from the program folder, by bare name; class ids are asked of each module in
// turn; a module needs its own three exports; Init runs once, Release at the loader's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ClassIds.h"
#include "testsupport/HostProgram.h"
#include "platform/win32.h"

using namespace testsupport;

namespace {

// The EnvKit root's class id as UTF-8 for the host's get: steps; the alpha and beta ids are the
// ones the two doubles make.
const std::string kEnvKitId = win32::WideToUtf8(CLSID_ENVKIT_ROOT);
const std::string kAlphaId = "{A1A1A1A1-0000-4000-8000-00000000000A}";
const std::string kBetaId = "{B2B2B2B2-0000-4000-8000-00000000000B}";

// A program folder (`sub` inside the temporary folder) with the host installed as orbapp.exe.
class CModuleFolder : public CProgramFolder {
 public:
  explicit CModuleFolder(const std::string& sub = "client") : m_sub(sub) {
    // The host sits at sub/orbapp.exe, so sub is the program folder the loader looks in.
    m_program = Install("modulekit_host", sub + "/orbapp.exe");
  }
  std::string Program(const std::string& name = "") const { return Native(m_sub + (name.empty() ? "" : "/" + name)); }
  // A module double under a name of the test's choice, relative to the temporary folder.
  void Double(const std::string& variant, const std::string& asName) const {
    Install("modulekit-doubles/" + variant + ".dll", asName);
  }
  void EnvKit(const std::string& asName) const {
    // The real EnvKit is copied from the suite's binaries, making folders on the way and replacing
    // any file already there.
    std::filesystem::create_directories(std::filesystem::path(Native(asName)).parent_path());
    std::filesystem::copy_file(std::string(SUITE_BIN_DIR) + "/EnvKit.dll", Native(asName),
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The host's lines for the steps.
  std::vector<Json::Value> Run(const std::vector<std::string>& steps,
                               const std::map<std::string, std::string>& env = {},
                               const std::string& workingFolder = "") const {
    // The host runs in the program folder unless a working folder is given. Its output mixes step
    // lines and the doubles' call lines and is written to run.jsonl for ReadJsonLines to parse.
    RunResult run = RunProgram(m_program, steps, HostOptions(env, workingFolder.empty() ? Program() : workingFolder));
    EXPECT_EQ(run.code, 0) << run.output;
    std::string file = Native("run.jsonl");
    std::ofstream(file, std::ios::trunc) << run.output;
    bool ok = false;
    std::vector<Json::Value> lines = ReadJsonLines(file, &ok);
    EXPECT_TRUE(ok) << run.output;
    return lines;
  }

 private:
  std::string m_sub;
  std::string m_program;
};

std::vector<Json::Value> Steps(const std::vector<Json::Value>& lines) {
  std::vector<Json::Value> steps;
  for (const Json::Value& line : lines)
    if (line.isMember("step")) steps.push_back(line);
  return steps;
}

// The calls the module doubles printed, as "<module> <call>".
std::vector<std::string> ModuleCalls(const std::vector<Json::Value>& lines) {
  std::vector<std::string> calls;
  for (const Json::Value& line : lines)
    if (line.isMember("module")) calls.push_back(line["module"].asString() + " " + line["call"].asString());
  return calls;
}

TEST(ModuleLoader, EnvKitIsFoundByItsClassIdInAProgramFolderWithBlanks) {
  // The folder name has non-ASCII letters and blanks, so the path must survive conversion. The
  // unknown id and the lower-case id are both expected to find nothing. The exact id yields the
  // root, whose InitEnvRoot is recorded once with result 1.
  CModuleFolder folder("程序 folder with blanks");
  folder.EnvKit("程序 folder with blanks/EnvKit.dll");
  std::string lowerCase = kEnvKitId;
  for (char& c : lowerCase) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto steps = Steps(folder.Run({"add:EnvKit.dll", "get:{00000000-1111-2222-3333-444444444444}", "get:" + lowerCase,
                                 "get:" + kEnvKitId, "initroot"}));
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[0]["result"].asInt(), 1);
  for (int unknown : {1, 2}) {
    EXPECT_EQ(steps[unknown]["result"].asInt(), 0);
    EXPECT_FALSE(steps[unknown]["object"].asBool());  // the out pointer stays null
  }
  EXPECT_EQ(steps[3]["result"].asInt(), 1);
  EXPECT_TRUE(steps[3]["root"].asBool());
  EXPECT_EQ(steps[4]["result"].asInt(), 1);
  auto inits = CallsNamed(ReadJsonLines(folder.Program("Logs/outside-calls.jsonl")), "CEnvRoot::InitEnvRoot");
  ASSERT_EQ(inits.size(), 1u);
  EXPECT_EQ(inits[0]["args"]["result"].asInt(), 1);
}

TEST(ModuleLoader, SameNamedLibrariesOnTheSearchPathInTheWorkingFolderOrBesideAreNotTaken) {
  CModuleFolder folder;
  // Impostors named EnvKit.dll sit in the working folder, on LD_LIBRARY_PATH and in a subfolder.
  // With none in the program folder itself, add fails and no double prints a call, so none was
  // loaded.
  folder.Double("impostor", "work/EnvKit.dll");     // the working folder
  folder.Double("impostor", "libpath/EnvKit.dll");  // on LD_LIBRARY_PATH
  folder.Double("impostor", "client/sub/EnvKit.dll");
  const std::map<std::string, std::string> env{{"LD_LIBRARY_PATH", folder.Native("libpath")}};
  const std::string work = folder.Native("work");

  auto lines = folder.Run({"add:EnvKit.dll", "get:" + kEnvKitId}, env, work);
  EXPECT_TRUE(ModuleCalls(lines).empty());
  auto steps = Steps(lines);
  EXPECT_EQ(steps[0]["result"].asInt(), 0);  // not in the program folder
  EXPECT_FALSE(steps[1]["object"].asBool());

  // Names with a folder part are refused even where they name an existing library.
  for (const std::string& name :
       {std::string("sub/EnvKit.dll"), std::string("sub\\EnvKit.dll"), std::string("../work/EnvKit.dll"),
        folder.Native("work/EnvKit.dll"), std::string("C:EnvKit.dll"), std::string(".."), std::string("")}) {
    // Each name fails the bare-name check by holding a slash, backslash or colon, or by being ".."
    // or empty.
    lines = folder.Run({"add:" + name}, env, work);
    EXPECT_EQ(Steps(lines)[0]["result"].asInt(), 0) << name;
    EXPECT_TRUE(ModuleCalls(lines).empty()) << name;
  }

  // Once the real EnvKit is in the program folder, the same add succeeds and still no impostor
  // prints.
  folder.EnvKit("client/EnvKit.dll");
  lines = folder.Run({"add:EnvKit.dll", "get:" + kEnvKitId}, env, work);
  EXPECT_TRUE(ModuleCalls(lines).empty());
  steps = Steps(lines);
  EXPECT_EQ(steps[0]["result"].asInt(), 1);
  EXPECT_TRUE(steps[1]["root"].asBool());
}

TEST(ModuleLoader, ClassIdsAreAskedOfEachModuleInTurnAndComparedExactly) {
  CModuleFolder folder;
  folder.Double("alpha", "client/Alpha.dll");
  folder.Double("beta", "client/Beta.dll");
  std::string lowerBeta = kBetaId;
  for (char& c : lowerBeta) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Alpha is added first, so every get asks alpha before beta. Beta's id costs both modules a
  // call, alpha's id costs only alpha, and the lower-case beta id asks both and finds nothing.
  // Release then runs in reverse load order.
  auto lines =
      folder.Run({"add:Alpha.dll", "add:Beta.dll", "qt:1", "get:" + kBetaId, "get:" + kAlphaId, "get:" + lowerBeta});
  auto steps = Steps(lines);
  // "qt:1" prints no line, so the three gets are steps 2 to 4.
  ASSERT_EQ(steps.size(), 5u);
  EXPECT_EQ(steps[2]["name"].asString(), "beta");
  EXPECT_EQ(steps[3]["name"].asString(), "alpha");
  EXPECT_EQ(steps[4]["result"].asInt(), 0);
  EXPECT_EQ(ModuleCalls(lines),
            (std::vector<std::string>{"alpha Init", "beta Init", "alpha GetClassObject", "beta GetClassObject",
                                      "alpha GetClassObject", "alpha GetClassObject", "beta GetClassObject",
                                      "beta Release", "alpha Release"}));
  // The call record holds one GetClassObject line per get. The first shows the qt flag set and
  // names Beta.dll as the module that answered.
  auto asked =
      CallsNamed(ReadJsonLines(folder.Program("Logs/outside-calls.jsonl")), "CModuleLoaderManager::GetClassObject");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_TRUE(asked[0]["args"]["qtModuleAllowed"].asBool());
  EXPECT_EQ(asked[0]["args"]["module"].asString(), "Beta.dll");
}

TEST(ModuleLoader, AModuleLackingItsOwnExportsOrWhoseInitFailsIsRefused) {
  CModuleFolder folder;
  folder.Double("norelease", "client/NoRelease.dll");  // links EnvKit, which exports a Release
  folder.Double("initfails", "client/InitFails.dll");
  // NoRelease lacks an export, so it is freed before any of its code runs. InitFails runs Init,
  // which answers E_FAIL, and is refused. Neither is kept, so "end" calls no Release.
  auto lines = folder.Run({"add:NoRelease.dll", "add:InitFails.dll", "get:{D4D4D4D4-0000-4000-8000-00000000000D}",
                           "get:{C3C3C3C3-0000-4000-8000-00000000000C}", "end"});
  auto steps = Steps(lines);
  EXPECT_EQ(steps[0]["result"].asInt(), 0);
  EXPECT_EQ(steps[1]["result"].asInt(), 0);
  EXPECT_FALSE(steps[2]["object"].asBool());
  EXPECT_FALSE(steps[3]["object"].asBool());
  EXPECT_EQ(ModuleCalls(lines), std::vector<std::string>{"initfails Init"});  // and no Release at the end
}

TEST(ModuleLoader, InitRunsOnceAndReleaseRunsAtTheLoadersEndLastLoadedFirst) {
  CModuleFolder folder;
  folder.Double("alpha", "client/Alpha.dll");
  folder.Double("beta", "client/Beta.dll");
  // "alpha.DLL" is expected to load the library already held, so it is reported as added without a
  // second Init. At "end", Release runs beta then alpha.
  auto lines = folder.Run({"add:Alpha.dll", "add:alpha.DLL", "add:Beta.dll", "end"});
  auto steps = Steps(lines);
  EXPECT_EQ(steps[0]["result"].asInt(), 1);
  EXPECT_EQ(steps[1]["result"].asInt(), 1);  // the same library, in another letter case
  EXPECT_EQ(steps[2]["result"].asInt(), 1);
  EXPECT_EQ(ModuleCalls(lines), (std::vector<std::string>{"alpha Init", "beta Init", "beta Release", "alpha Release"}));
}

}  // namespace
