// The cache repair run by a client program linked with KWBrowserLoader.dll in temporary
// installations, on generated index files: which headers count as damaged, the backup of the
// minute, and the clean-up of backups on the background thread.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "browser/loader/tests/LoaderTestSupport.h"

using namespace loader_testing;
using testsupport::CRunningProgram;

namespace {

namespace fs = std::filesystem;

// The first header field of an accepted index; the "wrong magic" case changes it by one.
constexpr uint32_t kMagic = 0xC103CAC3u;

// An index file of `size` bytes with the header fields the check reads.
std::string Index(size_t size, uint32_t magic = kMagic, uint32_t version = 0x00020001u, uint32_t table = 65536u) {
  std::string bytes(size, '\0');
  auto put = [&](size_t at, uint32_t value) {
    // Bytes are written little-endian, and bytes past `size` are skipped, so a short index still
    // gets its leading fields.
    for (size_t i = 0; i < 4 && at + i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(0, magic);
  put(4, version);
  // The table length sits at offset 28. The cases agree with a smallest index of 368 bytes plus
  // four per entry: 368 + 4 × 65536 = 262512 and 368 + 4 × 131072 = 524656, while 4 × 0x40000000
  // reaches 2^32.
  put(28, table);
  return bytes;
}

// The size the cases accept for the default table of 65536; one byte fewer counts as damaged.
const size_t kSmallest = 262512;

// The local time's minute as the backup names carry it.
std::string MinuteStamp(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  char text[20];
  // Year, month, day, hour and minute make twelve digits, which fit the 20-character buffer with
  // the terminator.
  std::strftime(text, sizeof text, "%Y%m%d%H%M", &local);
  return text;
}

// A started repair: its result, and the program kept alive while its clean-up runs.
struct CFixRun {
  std::unique_ptr<CRunningProgram> program;
  int result = -1;
};

CFixRun StartFix(const CProgramFolder& installation, const std::string& hostAt = "orbapp.exe") {
  CFixRun run;
  // The host is installed at `hostAt`, so a case can place it inside NewCefEngine.
  run.program = std::make_unique<CRunningProgram>(installation.Install("browser_cachefix_host", hostAt),
                                                  std::vector<std::string>{});
  const std::string line = run.program->ReadLine();
  // Only a first line starting with "result=" sets the result. Anything else leaves -1, which no
  // case expects, so a host that fails to report fails the test.
  if (line.rfind("result=", 0) == 0) run.result = std::stoi(line.substr(7));
  return run;
}

void MakeReadOnly(const CProgramFolder& installation, const std::string& name) {
  // Every write permission is removed. The cases expect a read-only index to count as damaged, and
  // a read-only file keeps a backup from being fully removed.
  fs::permissions(installation.Native(name), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// "Cache_", twelve digits and "_bak": a backup's name.
bool IsBackupName(const std::string& name) {
  // 6 + 12 + 4 = 22 characters, compared case-sensitively, so "cache_", eleven digits or "_bak2"
  // do not match.
  return name.size() == 22 && name.rfind("Cache_", 0) == 0 && name.compare(18, 4, "_bak") == 0 &&
         std::all_of(name.begin() + 6, name.begin() + 18, [](char c) { return c >= '0' && c <= '9'; });
}

// The names of the folders (or links to folders) below KWWeb that are named like backups.
std::set<std::string> Backups(const CProgramFolder& installation) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(installation.Native("KWWeb"))) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so a link to a folder counts, while a plain file named like a
    // backup does not.
    if (entry.is_directory() && IsBackupName(name)) names.insert(name);
  }
  return names;
}

struct IndexCase {
  const char* name;
  std::optional<std::string> index;
  bool readOnly;
  std::string hostAt;
  // The result the host is expected to print: 1 when the cache counts as damaged, 0 otherwise.
  int damaged;
};

TEST(CacheIndexFileFixer, TheIndexHeaderDecidesWhetherTheCacheIsMovedAside) {
  const IndexCase cases[] = {
      {"262512 bytes, version 2.1, table 65536", Index(kSmallest), false, "orbapp.exe", 0},
      {"the top of version 2", Index(kSmallest, kMagic, 0x0002FFFFu), false, "orbapp.exe", 0},
      {"table 131072 in 524656 bytes", Index(524656, kMagic, 0x00020001u, 131072), false, "orbapp.exe", 0},
      {"one byte shorter", Index(kSmallest - 1), false, "orbapp.exe", 1},
      {"version 0x00030000", Index(kSmallest, kMagic, 0x00030000u), false, "orbapp.exe", 1},
      {"table length 98304", Index(kSmallest, kMagic, 0x00020001u, 98304), false, "orbapp.exe", 1},
      {"table 131072 in 524655 bytes", Index(524655, kMagic, 0x00020001u, 131072), false, "orbapp.exe", 1},
      {"table length 0", Index(kSmallest, kMagic, 0x00020001u, 0), false, "orbapp.exe", 1},
      {"a table length whose size overflows 32 bits", Index(kSmallest, kMagic, 0x00020001u, 0x40000000u), false,
       "orbapp.exe", 1},
      {"a negative table length", Index(kSmallest, kMagic, 0x00020001u, 0xFFFF0000u), false, "orbapp.exe", 1},
      {"wrong magic", Index(kSmallest, 0xC103CAC4u), false, "orbapp.exe", 1},
      {"an empty index", std::string(), false, "orbapp.exe", 1},
      {"a read-only index", Index(kSmallest), true, "orbapp.exe", 1},
      {"no index", std::nullopt, false, "orbapp.exe", 0},
      {"a program in NewCefEngine checks the program folder's cache", Index(kSmallest - 1), false,
       "NewCefEngine/orbapp.exe", 1},
  };
  // Each case gets a fresh installation, so no cache or backup carries over from an earlier case.
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    CProgramFolder installation;
    installation.Put("KWWeb/Cache/data_1", "cached");
    if (c.index) installation.Put("KWWeb/Cache/index", *c.index);
    if (c.readOnly) MakeReadOnly(installation, "KWWeb/Cache/index");
    CFixRun run = StartFix(installation, c.hostAt);
    EXPECT_EQ(run.result, c.damaged);
    // A damaged cache leaves no KWWeb/Cache at all; an accepted one keeps its data and an
    // unchanged index.
    if (c.damaged) {
      EXPECT_FALSE(installation.Exists("KWWeb/Cache"));
    } else {
      EXPECT_EQ(installation.Read("KWWeb/Cache/data_1"), "cached");
      if (c.index) {
        EXPECT_EQ(installation.Read("KWWeb/Cache/index"), *c.index) << "the index is never written";
      }
    }
  }
}

TEST(CacheIndexFileFixer, ADamagedCacheBecomesTheBackupOfTheMinuteAndEveryBackupIsThenRemoved) {
  CProgramFolder installation;
  // Magic 0 makes the index damaged.
  installation.Put("KWWeb/Cache/index", Index(kSmallest, 0));
  installation.Put("KWWeb/Cache/gone.dat", "x");
  installation.Put("KWWeb/Cache/sub/deep/file", "x");
  installation.Put("KWWeb/Cache/locked.dat", "kept");  // read-only: keeps the backup for the check
  MakeReadOnly(installation, "KWWeb/Cache/locked.dat");
  installation.Put("KWWeb/Cache_202401311542_bak/f", "old");
  installation.Put("KWWeb/Cache_202401311542_bak/sub/g", "old");
  // Each name breaks one backup rule: eleven digits, lower case, a suffix, or a file rather than a
  // folder. The clean-up must leave all of them.
  const char* kept[] = {"KWWeb/Cache_20240131154_bak/f", "KWWeb/cache_202401311542_bak/f",
                        "KWWeb/Cache_202401311542_bak2/f", "KWWeb/Cache_202401311543_bak"};
  for (const char* name : kept) installation.Put(name, "stays");

  // Stamps are taken before and after the run, because the move may fall in either minute.
  const std::string before = MinuteStamp(std::time(nullptr));
  CFixRun run = StartFix(installation);
  const std::string after = MinuteStamp(std::time(nullptr));
  EXPECT_EQ(run.result, 1);
  EXPECT_FALSE(installation.Exists("KWWeb/Cache"));

  std::string backup;
  ASSERT_TRUE(WaitUntil([&] {
    std::set<std::string> backups = Backups(installation);
    // Two backups remain until the clean-up removes the old one. After that, the new backup must
    // lose everything except the read-only file.
    if (backups.size() != 1) return false;  // the old backup is not gone yet
    backup = *backups.begin();
    return !installation.Exists("KWWeb/" + backup + "/gone.dat") && !installation.Exists("KWWeb/" + backup + "/sub");
  }));
  EXPECT_TRUE(backup == "Cache_" + before + "_bak" || backup == "Cache_" + after + "_bak") << backup;
  // The read-only file survives, so the backup folder stays and its name can be checked.
  EXPECT_EQ(installation.Read("KWWeb/" + backup + "/locked.dat"), "kept");
  for (const char* name : kept) EXPECT_EQ(installation.Read(name), "stays") << name;
}

TEST(CacheIndexFileFixer, WithoutAnIndexNothingMovesAndTheCleanUpRemovesLinksButNotWhatTheyPointAt) {
  CProgramFolder installation;
  installation.Put("KWWeb/Cache/data_1", "cached");
  installation.Put("outside/keep/a.txt", "a");
  installation.Put("outside/keep/inner/b.txt", "b");
  installation.Put("outside/file.txt", "f");
  installation.Put("KWWeb/Cache_202301010000_bak/plain.txt", "x");
  // Links inside a backup that point at a folder and at a file outside KWWeb.
  fs::create_directory_symlink(installation.Native("outside/keep"),
                               installation.Native("KWWeb/Cache_202301010000_bak/folderLink"));
  fs::create_symlink(installation.Native("outside/file.txt"),
                     installation.Native("KWWeb/Cache_202301010000_bak/fileLink"));
  // A link that is itself named like a backup.
  fs::create_directory_symlink(installation.Native("outside/keep"),
                               installation.Native("KWWeb/Cache_202301010001_bak"));

  CFixRun run = StartFix(installation);
  // No index counts as undamaged, yet the clean-up still runs.
  EXPECT_EQ(run.result, 0);
  ASSERT_TRUE(WaitUntil([&] { return Backups(installation).empty(); }));
  // symlink_status looks at the link itself; exists on the path would follow it to outside/keep.
  EXPECT_FALSE(fs::exists(fs::symlink_status(installation.Native("KWWeb/Cache_202301010001_bak"))));
  EXPECT_EQ(installation.Read("KWWeb/Cache/data_1"), "cached");
  EXPECT_EQ(installation.Read("outside/keep/a.txt"), "a");
  EXPECT_EQ(installation.Read("outside/keep/inner/b.txt"), "b");
  EXPECT_EQ(installation.Read("outside/file.txt"), "f");
}

TEST(CacheIndexFileFixer, ABackupOfTheSameMinuteMakesTheMoveFailYetTheCacheCountsAsDamaged) {
  CProgramFolder installation;
  installation.Put("KWWeb/Cache/index", Index(kSmallest - 1));
  // Backups of this minute and the next, so that the call falls on one of them.
  const std::time_t now = std::time(nullptr);
  // Two stamps a minute apart, so whichever minute the run falls in already has a backup.
  for (std::time_t at : {now, now + 60}) installation.Put("KWWeb/Cache_" + MinuteStamp(at) + "_bak/x", "earlier");

  CFixRun run = StartFix(installation);
  // The move fails on the existing folder, so the index stays in place while the result still
  // reports damage.
  EXPECT_EQ(run.result, 1);
  EXPECT_EQ(installation.Read("KWWeb/Cache/index"), Index(kSmallest - 1));
}

}  // namespace
