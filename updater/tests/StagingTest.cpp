// Staging with real archives: packages built by mkpackages and archives made here give the
// exact new tree; names that leave the staging folder fail the package.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <vector>

#include "COpFile.h"
#include "CZipReader.h"
#include "CZipWriter.h"
#include "LogFile.h"
#include "TestBytes.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "WindowsZip.h"

using namespace testsupport;
using namespace testutil;

namespace {

using Tree = std::map<std::string, std::string>;

// Copies each char into one wchar_t unchanged, which keeps ASCII paths such as these temporary
// folders as they are.
std::wstring W(const fs::path& path) {
  const std::string text = path.string();
  return std::wstring(text.begin(), text.end());
}

void WriteTree(const fs::path& root, const Tree& tree) {
  for (const auto& [rel, data] : tree) WriteFile(root / rel, data);
}

// Keys are relative paths with forward slashes, so a read tree compares equal to literals such as
// "bin/core.dll".
Tree ReadTree(const fs::path& root) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) tree[fs::relative(entry.path(), root).generic_string()] = ReadFile(entry.path());
  return tree;
}

// `installed` with the staged files laid over it: what the installation holds afterwards.
Tree Overlay(Tree installed, const Tree& staged) {
  // A staged file replaces the installed one at the same path; files not staged keep their
  // installed bytes.
  for (const auto& [rel, data] : staged) installed[rel] = data;
  return installed;
}

// Every entry gets mode 0644 and the same timestamp.
void MakeZip(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  CZipWriter zip;
  ASSERT_TRUE(zip.Create(path.string()));
  for (const auto& [name, data] : entries) ASSERT_TRUE(zip.AddFile(name, data, 0644, 1700000000));
  ASSERT_TRUE(zip.Close());
}

class StagingTest : public ::testing::Test {
 protected:
  CTempFolder m_dir;
  COpFile m_op;
  fs::path Install() const { return m_dir / "inst"; }
  fs::path Ready() const { return m_dir / "inst/update/ready"; }

  // Archives are staged in the order given; unpacking goes to inst/update/unzip and the result to
  // inst/update/ready.
  bool Stage(const std::vector<fs::path>& archives) {
    std::vector<std::wstring> list;
    for (const fs::path& a : archives) list.push_back(W(a));
    return m_op.UpdateToReadyDir(list, W(Install()), W(m_dir / "inst/update/unzip"), W(Ready()));
  }

  // xdelta3 -e -s encodes newData as a VCDIFF against oldData; -f lets each call overwrite the
  // d.vcdiff of an earlier one.
  std::string Delta(const std::string& oldData, const std::string& newData) {
    WriteFile(m_dir / "d.old", oldData);
    WriteFile(m_dir / "d.new", newData);
    const std::string cmd = "xdelta3 -e -f -s '" + (m_dir / "d.old").string() + "' '" + (m_dir / "d.new").string() +
                            "' '" + (m_dir / "d.vcdiff").string() + "'";
    EXPECT_EQ(RunShell(cmd), 0);
    return ReadFile(m_dir / "d.vcdiff");
  }
};

TEST_F(StagingTest, PatchChainFromMkpackagesGivesTheNewestTree) {
  const std::string big = RandomBytes(300000, 1);
  const Tree v1{{"update.ini", "v1"},
                {"config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\nLIVEUPDATE_ID=101\n"},
                {"bin/core.dll", big},
                {"bin/keep.dll", RandomBytes(5000, 2)},
                {"readme.txt", "one"}};
  Tree v2 = v1;
  v2["update.ini"] = "v2";
  v2["config/liveupdatecfg.ini"] = "[LIVEUPDATE_CFG]\nLIVEUPDATE_ID=102\n";
  v2["bin/core.dll"] = Edited(big, 20, 3);
  v2["plugins/new.dll"] = RandomBytes(7000, 4);
  Tree v3 = v2;
  v3["update.ini"] = "v3";
  v3["config/liveupdatecfg.ini"] = "[LIVEUPDATE_CFG]\nLIVEUPDATE_ID=103\nLIVEUPDATE_VERSION=line\n";
  v3["bin/core.dll"] = Edited(v2["bin/core.dll"], 20, 5);
  v3["readme.txt"] = "three";
  // Also covers a changed file whose new content is empty.
  v3["plugins/new.dll"] = "";  // a changed file that becomes empty
  WriteTree(m_dir / "v1", v1);
  WriteTree(m_dir / "v2", v2);
  WriteTree(m_dir / "v3", v3);
  // mkpackages writes servicepacksNum.xml and the packages for v1 to v3 into out.
  const std::string cmd = std::string(SUITE_BIN_DIR) + "/mkpackages '" + (m_dir / "out").string() + "' '" +
                          (m_dir / "v1").string() + "' '" + (m_dir / "v2").string() + "' '" + (m_dir / "v3").string() +
                          "' > /dev/null";
  ASSERT_EQ(RunShell(cmd), 0);
  const std::string list = ReadFile(m_dir / "out/servicepacksNum.xml");
  // The list takes v3's LIVEUPDATE_VERSION as build_option and v3's LIVEUPDATE_ID, 103.
  EXPECT_NE(list.find("build_option=\"line\""), std::string::npos);
  EXPECT_NE(list.find("LIVEUPDATE_ID=\"103\""), std::string::npos);

  // The patch package of v3 carries its changed files as deltas.
  CZipReader reader;
  std::vector<fs::path> patches;
  // Patch packages are the .zip files whose names start with 'p'; exactly three are expected.
  for (const auto& entry : fs::directory_iterator(m_dir / "out"))
    if (entry.path().extension() == ".zip" && entry.path().filename().string()[0] == 'p')
      patches.push_back(entry.path());
  ASSERT_EQ(patches.size(), 3u);
  // Order of the chain: as the list names them (v1's full copy first, then v2, then v3).
  std::vector<fs::path> chain;
  // Each "<p" in the list starts a package entry; substr(at + 1, 33) takes the 33 characters after
  // '<' as the package's file name without .zip.
  size_t at = list.find("<p");
  while (at != std::string::npos) {
    chain.push_back(m_dir / "out" / (list.substr(at + 1, 33) + ".zip"));
    at = list.find("<p", at + 1);
  }
  ASSERT_EQ(chain.size(), 3u);
  // chain[2] is v3's patch; one of its entries must be bin/core.dll.delta.
  ASSERT_TRUE(reader.OpenFile(W(chain[2])));
  long count = 0;
  ASSERT_TRUE(reader.GetEntryCount(count));
  bool sawDelta = false;
  for (long i = 0; i < count; ++i) {
    CZipEntryInfo info;
    ASSERT_TRUE(reader.GetEntryInfo(i, info));
    sawDelta = sawDelta || info.name == "bin/core.dll.delta";
  }
  EXPECT_TRUE(sawDelta);
  reader.Close();

  // Installs v1 and stages the v2 and v3 patches; laid over v1 the result must equal v3. keep.dll
  // never changed, so no patch carries it.
  WriteTree(Install(), v1);
  ASSERT_TRUE(Stage({chain[1], chain[2]}));
  EXPECT_EQ(Overlay(v1, ReadTree(Ready())), v3);
  EXPECT_EQ(ReadTree(Ready()).count("bin/keep.dll"), 0u) << "unchanged files are not staged";

  // The full package alone stages the whole newest tree.
  fs::path full;
  // The package whose name begins with full_; if several match, the last in directory order is
  // taken.
  for (const auto& entry : fs::directory_iterator(m_dir / "out"))
    if (entry.path().filename().string().rfind("full_", 0) == 0) full = entry.path();
  ASSERT_TRUE(Stage({full}));
  EXPECT_EQ(ReadTree(Ready()), v3);
}

TEST_F(StagingTest, LaterPackagesWinAndDeltasApplyToTheNewestStagedVersion) {
  const std::string installed = RandomBytes(40000, 7);
  const std::string second = Edited(installed, 5, 8);
  const std::string third = Edited(second, 5, 9);
  WriteTree(Install(), {{"lib/x.bin", installed}, {"same.txt", "installed"}});
  MakeZip(m_dir / "a.zip", {{"same.txt", "first"}, {"lib/x.bin", second}});
  // The delta is made against the version the first package staged, not the installed one.
  MakeZip(m_dir / "b.zip",
          {{"same.txt", "second"}, {"lib/x.bin.delta", Delta(second, third)}, {"notes.DELTA", "plain"}});
  MakeZip(m_dir / "empty.zip", {});
  ASSERT_TRUE(Stage({m_dir / "a.zip", m_dir / "empty.zip", m_dir / "b.zip"}));
  const Tree ready = ReadTree(Ready());
  // No .delta name remains in the ready tree, only the files the deltas produced.
  EXPECT_EQ(ready, (Tree{{"same.txt", "second"}, {"lib/x.bin", third}, {"notes.DELTA", "plain"}}));
}

TEST_F(StagingTest, FailuresStopStagingAndLeaveTheInstallationAlone) {
  const std::string installed = RandomBytes(40000, 11);
  const std::string good = Delta(installed, Edited(installed, 9, 12));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  const std::vector<Case> cases = {
      {"delta for a file neither staged nor installed", {{"missing.bin.delta", good}}},
      {"truncated delta", {{"x.bin.delta", good.substr(0, good.size() - 3)}}},
      {"empty delta", {{"x.bin.delta", ""}}},
      {"delta made against another version",
       {{"x.bin.delta",
         [&] {
           // A delta against a version other than the installed x.bin, which must fail to apply.
           const std::string other = Edited(installed, 30, 14);
           return Delta(other, Edited(other, 5, 15));
         }()}}},
      {"parent folder", {{"../escaped.txt", "x"}}},
      {"parent folder inside the name", {{"a/../../escaped.txt", "x"}}},
      {"backslash parent folder", {{"a\\..\\..\\escaped.txt", "x"}}},
      {"absolute name", {{(m_dir / "escaped.txt").string(), "x"}}},
      {"drive letter", {{"C:escaped.txt", "x"}}},
  };
  // Each row rewrites the installation and must fail with x.bin unchanged and no escaped.txt in
  // m_dir, inst/update or inst, the places a parent folder, absolute or drive name could reach.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTree(Install(), {{"x.bin", installed}});
    MakeZip(m_dir / "bad.zip", c.entries);
    EXPECT_FALSE(Stage({m_dir / "bad.zip"}));
    EXPECT_TRUE(ReadFile(Install() / "x.bin") == installed);
    EXPECT_FALSE(fs::exists(m_dir / "escaped.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "inst/update/escaped.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "inst/escaped.txt"));
  }
}

TEST_F(StagingTest, LinkEntriesAreRefused) {
  // A zip entry marked as a Unix symbolic link pointing out of the staging folder.
  ASSERT_EQ(RunShell("cd '" + m_dir.Path().string() + "' && ln -s /etc/passwd link && zip -q -y l.zip link"), 0);
  WriteTree(Install(), {{"x.bin", "x"}});
  EXPECT_FALSE(Stage({m_dir / "l.zip"}));
  EXPECT_FALSE(fs::exists(m_dir / "inst/update/unzip/link"));
}

TEST_F(StagingTest, ReadOnlyLeftoversDoNotBlockAndUnixModesSurvive) {
  WriteTree(Install(), {{"x.bin", "x"}});
  WriteFile(Ready() / "stale.txt", "old run");
  // A read-only file left in ready by an earlier run must not block staging, and staging removes
  // it.
  fs::permissions(Ready() / "stale.txt", fs::perms::owner_read);
  CZipWriter zip;
  ASSERT_TRUE(zip.Create((m_dir / "p.zip").string()));
  // Mode 0755 is recorded in the entry; the staged file must keep the owner's execute bit.
  ASSERT_TRUE(zip.AddFile("client.exe", "#!/bin/sh\necho hi\n", 0755, 1700000000));
  ASSERT_TRUE(zip.Close());
  ASSERT_TRUE(Stage({m_dir / "p.zip"}));
  EXPECT_FALSE(fs::exists(Ready() / "stale.txt"));
  struct stat info {};
  ASSERT_EQ(stat((Ready() / "client.exe").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
}

// Archives written on Windows carry no Unix mode. A file that replaces an installed one keeps
// the installed file's bits; a new file is a program when the installation names it one.
TEST_F(StagingTest, WindowsArchivesKeepProgramsRunnable) {
  // The installed config names client.exe and bin\trade.exe as programs through BIN_FILE and
  // TRADE_BIN_FILE; the backslash form must match the entry bin/trade.exe.
  WriteTree(Install(),
            {{"client.exe", "old client"},
             {"settings.ini", "old"},
             {"config/liveupdatecfg.ini", "[LIVEUPDATE_CFG]\nBIN_FILE=client.exe\nTRADE_BIN_FILE=bin\\trade.exe\n"}});
  // Installed modes are 0750 for client.exe and 0600 for settings.ini.
  fs::permissions(Install() / "client.exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::permissions(Install() / "settings.ini", fs::perms::owner_read | fs::perms::owner_write);
  WriteTree(m_dir / "src",
            {{"client.exe", "new client"}, {"settings.ini", "new"}, {"trade.exe", "trade"}, {"lib.dll", "lib"}});
  ASSERT_TRUE(MakeWindowsZip(m_dir / "w.zip", {{"client.exe", m_dir / "src/client.exe"},
                                               {"settings.ini", m_dir / "src/settings.ini"},
                                               {"bin/trade.exe", m_dir / "src/trade.exe"},
                                               {"lib.dll", m_dir / "src/lib.dll"}}));
  ASSERT_TRUE(Stage({m_dir / "w.zip"}));
  struct {
    const char* rel;
    fs::perms mode;
  } expected[] = {
      {"client.exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec},
      {"settings.ini", fs::perms::owner_read | fs::perms::owner_write},
      {"bin/trade.exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec},
      {"lib.dll", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
  };
  for (const auto& e : expected) EXPECT_EQ(fs::status(Ready() / e.rel).permissions(), e.mode) << e.rel;
  EXPECT_EQ(ReadFile(Ready() / "client.exe"), "new client");
}

// An entry is written only as its header describes it: content that ends before the
// declared size fails the package, and so does an archive whose declared sizes add up past
// the free space, before anything of it is written.
TEST_F(StagingTest, EntriesThatDifferFromTheirHeadersFailThePackage) {
  WriteTree(m_dir / "src", {{"a.txt", std::string(5000, 'a')}, {"b.bin", RandomBytes(3000, 5)}});
  // Free space on the file system that holds the temporary folder.
  const uint64_t free = fs::space(m_dir.Path()).available;
  const uint64_t perEntry = 0xF0000000u;  // below the 4 GiB of a plain zip header
  std::vector<std::string> huge;
  std::vector<std::pair<std::string, fs::path>> many;
  // Adds entries while i * perEntry <= free, so their declared sizes always add up past free. With
  // free = 10737418240, i runs 0, 1, 2 and stops at 12079595520, giving three entries that declare
  // 12079595520 bytes. Each entry really holds only a.txt's 5000 bytes.
  for (uint64_t i = 0; i * perEntry <= free; ++i) {
    const std::string name = "big" + std::to_string(i) + ".bin";
    many.push_back({name, m_dir / "src/a.txt"});
    huge.insert(huge.end(), {"--declare", name + "=" + std::to_string(perEntry)});
  }
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, fs::path>> entries;
    std::vector<std::string> options;
    const char* logged;
  };
  // clang-format off
  const Case cases[] = {
      {"data ends before the declared size", {{"a.txt", m_dir / "src/a.txt"}, {"b.bin", m_dir / "src/b.bin"}},
       {"--cut", "b.bin"}, "解压条目失败"},
      {"declared sizes past the free space", many, huge, "超出可用空间"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTree(Install(), {{"a.txt", "installed"}});
    ASSERT_TRUE(MakeWindowsZip(m_dir / "bad.zip", c.entries, c.options));
    // Each row logs to its own file, and the log is disposed of before that file is read and
    // removed.
    LogFile::GetInstance()->SetPath(W(m_dir / "log.txt"));
    EXPECT_FALSE(Stage({m_dir / "bad.zip"}));
    LogFile::GetInstance()->Dispose();
    EXPECT_NE(ReadFile(m_dir / "log.txt").find(c.logged), std::string::npos) << ReadFile(m_dir / "log.txt");
    EXPECT_EQ(ReadFile(Install() / "a.txt"), "installed");
    // Neither b.bin nor big0.bin may reach unzip; for the free-space row the check comes before
    // any entry is written.
    EXPECT_FALSE(fs::exists(m_dir / "inst/update/unzip/b.bin"));
    EXPECT_FALSE(fs::exists(m_dir / "inst/update/unzip/big0.bin"));
    fs::remove(m_dir / "log.txt");
  }
}

TEST_F(StagingTest, MemoryAndFileReadersSeeTheSameArchive) {
  const std::string data = RandomBytes(100000, 17);
  MakeZip(m_dir / "m.zip", {{"a/b.bin", data}, {"c.txt", "text"}});
  const std::string bytes = ReadFile(m_dir / "m.zip");
  CZipReader fromFile, fromMemory;
  ASSERT_TRUE(fromFile.OpenFile(W(m_dir / "m.zip")));
  // The same bytes opened from memory must give the same entry count, names and extracted contents
  // as the file.
  ASSERT_TRUE(fromMemory.OpenMemory(bytes.data(), bytes.size()));
  long fileCount = 0, memoryCount = 0;
  ASSERT_TRUE(fromFile.GetEntryCount(fileCount));
  ASSERT_TRUE(fromMemory.GetEntryCount(memoryCount));
  ASSERT_EQ(fileCount, 2);
  ASSERT_EQ(memoryCount, 2);
  for (long i = 0; i < 2; ++i) {
    CZipEntryInfo a, b;
    ASSERT_TRUE(fromFile.GetEntryInfo(i, a));
    ASSERT_TRUE(fromMemory.GetEntryInfo(i, b));
    EXPECT_EQ(a.name, b.name);
    ASSERT_TRUE(fromFile.ExtractEntry(i, W(m_dir / "f" / a.name)));
    ASSERT_TRUE(fromMemory.ExtractEntry(i, W(m_dir / "m" / b.name)));
    EXPECT_TRUE(ReadFile(m_dir / "f" / a.name) == ReadFile(m_dir / "m" / b.name));
  }
  EXPECT_TRUE(ReadFile(m_dir / "m/a/b.bin") == data);

  // A damaged entry is caught by its CRC; a truncated archive does not open.
  std::string damaged = bytes;
  // Inverts every bit of byte 100; the archive still opens but entry 0 must not extract.
  damaged[100] = static_cast<char>(damaged[100] ^ 0xff);
  CZipReader broken;
  ASSERT_TRUE(broken.OpenMemory(damaged.data(), damaged.size()));
  EXPECT_FALSE(broken.ExtractEntry(0, W(m_dir / "broken.bin")));
  // Half the archive loses the central directory that zip keeps at its end, so opening must fail.
  const std::string cut = bytes.substr(0, bytes.size() / 2);
  EXPECT_FALSE(CZipReader().OpenMemory(cut.data(), cut.size()));
}

}  // namespace
