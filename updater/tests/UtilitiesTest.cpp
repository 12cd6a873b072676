/*
 * Unit tests for the updater's path, text and package-id helpers. Most tests are tables: each row
 * goes through the helper, and the input is streamed into the failure message so a failing row can
 * be identified. Tests that touch files work in a fresh testsupport::CTempFolder and build wide
 * paths from its Wide() form with backslashes. The module-path tests compare against the running
 * process as /proc/self/exe reports it. No state is shared between tests, but the deep-path test
 * reruns this same binary as a child limited to one test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "BasePackageId.h"
#include "md5/Md5Digest.h"
#include "PathUtil.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "TextUtil.h"
#include "platform/win32.h"

// The folder part keeps no trailing separator and forward slashes come back as backslashes, so
// "a/b/c.txt" gives folder "a\\b". A path with no separator has an empty folder, and a bare root
// such as "C:\\" has an empty name.
TEST(PathUtil, FolderAndFileNameParts) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
  };
  const Case cases[] = {
      {L"C:\\a\\b.txt", L"C:\\a", L"b.txt"},
      {L"C:\\a.txt", L"C:", L"a.txt"},
      {L"a/b/c.txt", L"a\\b", L"c.txt"},
      {L"C:/x/y.exe", L"C:\\x", L"y.exe"},
      {L"b.txt", L"", L"b.txt"},
      {L"C:\\", L"C:", L""},
      {L"", L"", L""},
  };
  // Both splits are checked for every row, so a failure shows which half broke and for which path.
  for (const Case& c : cases) {
    EXPECT_EQ(GetDirOfPath(c.path), c.folder) << c.path;
    EXPECT_EQ(GetFileNameOfPath(c.path), c.name) << c.path;
  }
}

TEST(PathUtil, ModulePathIsTheRunningExecutable) {
  char self[4096];
  // readlink writes no terminating NUL, so the string is built from the returned length rather
  // than from the buffer.
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self));
  ASSERT_GT(length, 0);
  std::wstring expected = win32::Utf8ToWide(std::string(self, static_cast<size_t>(length)));
  EXPECT_EQ(GetModulePath(), expected);
  // The module folder carries no trailing separator, so joining it with "/" and the file name must
  // rebuild the full path exactly.
  EXPECT_EQ(GetModuleDir() + L"/" + GetFileNameOfPath(expected), expected);
}

TEST(PathUtil, SelfFileVersionIsTheProductVersionOfTheVersionResource) {
  EXPECT_EQ(GetSelfFileVersion(), L"3.0.2.65535");  // given by the test's build file
}

TEST(PathUtil, ModulePathOfADeepInstallationIsNotCut) {
  // This test program, copied into a folder far deeper than MAX_PATH, checks its own path.
  if (std::getenv("UPDATER_DEEP_COPY")) GTEST_SKIP() << "already the deep copy";
  testsupport::CTempFolder folder;
  std::string deep = folder.Native();
  while (deep.size() < 400) deep += "/installation-folder-level";
  std::filesystem::create_directories(deep);
  std::string copy = deep + "/ferrowin.exe";
  std::filesystem::copy_file("/proc/self/exe", copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
  // The copy runs only the module-path test, so a zero exit status means the path it read for
  // itself matched /proc/self/exe in full. The copy's path is single-quoted for the shell.
  std::string command = "UPDATER_DEEP_COPY=1 '" + copy + "' --gtest_filter=PathUtil.ModulePathIsTheRunningExecutable";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(PathUtil, ClearReadOnlyMakesAReadOnlyFileWritable) {
  testsupport::CTempFolder folder;
  folder.Write("locked.exe", "x");
  std::wstring path = folder.Wide() + L"\\locked.exe";
  // These asserts guard the setup: without a read-only file to start from, the check after
  // ClearReadOnly would prove nothing.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
  ClearReadOnly(path);
  EXPECT_FALSE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
  // A missing file must be handled quietly; the test only needs the call to return.
  ClearReadOnly(folder.Wide() + L"\\missing.exe");  // nothing to do, no failure
}

TEST(TextUtil, BracketIPv6Host) {
  // Bare literals that pass the group rules gain brackets, and a literal with only a left bracket
  // is completed. Already bracketed hosts, right-bracket-only forms, IPv4, names, the bare "::",
  // empty input, zone suffixes and embedded IPv4 forms are all returned unchanged.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"::1", L"[::1]"},
      {L"[::1]", L"[::1]"},
      {L"::1]", L"::1]"},
      {L"[fe80::1", L"[fe80::1]"},
      {L"2001:db8:0:0:0:0:2:1", L"[2001:db8:0:0:0:0:2:1]"},
      {L"fe80::", L"[fe80::]"},
      {L"192.168.1.1", L"192.168.1.1"},
      {L"proxy.example.com", L"proxy.example.com"},
      {L"::", L"::"},
      {L"[]", L"[]"},
      {L"", L""},
      // Eight groups, or at most seven around one "::"; 1 to 4 hex digits a group.
      {L"1:2:3:4:5:6:7:8", L"[1:2:3:4:5:6:7:8]"},
      {L"1:2:3:4:5:6:7", L"1:2:3:4:5:6:7"},
      {L"1:2:3:4:5:6:7:8:9", L"1:2:3:4:5:6:7:8:9"},
      {L"1:2:3:4:5:6:7::", L"[1:2:3:4:5:6:7::]"},
      {L"::2:3:4:5:6:7:8", L"[::2:3:4:5:6:7:8]"},
      {L"1:2:3::5:6:7:8", L"[1:2:3::5:6:7:8]"},
      {L"1:2:3:4::5:6:7:8", L"1:2:3:4::5:6:7:8"},
      {L"ABCD:ef01::", L"[ABCD:ef01::]"},
      {L"12345::1", L"12345::1"},
      {L"fe80::g", L"fe80::g"},
      {L"1::2::3", L"1::2::3"},
      {L"1:::2", L"1:::2"},
      {L":1:2:3:4:5:6:7", L":1:2:3:4:5:6:7"},
      {L"1:2:3:4:5:6:7:8:", L"1:2:3:4:5:6:7:8:"},
      {L"::ffff:192.0.2.1", L"::ffff:192.0.2.1"},
      {L"fe80::1%eth0", L"fe80::1%eth0"},
  };
  for (const auto& [host, expected] : cases) EXPECT_EQ(BracketIPv6Host(host), expected) << host;
}

TEST(TextUtil, Utf8ToWideIsStrict) {
  // The output is primed so the test can see whether a call wrote to it.
  std::wstring out = L"unchanged";
  EXPECT_TRUE(Utf8ToWide("", out));
  EXPECT_EQ(out, L"");
  EXPECT_TRUE(Utf8ToWide("版本 1.2", out));
  EXPECT_EQ(out, L"版本 1.2");
  // Both rejected inputs below must leave this value untouched, which shows the conversion writes
  // its output only on success.
  out = L"unchanged";
  EXPECT_FALSE(
      Utf8ToWide("a\x80"
                 "b",
                 out));                       // a lone continuation byte
  EXPECT_FALSE(Utf8ToWide("\xE7\x89", out));  // a sequence cut short
  EXPECT_EQ(out, L"unchanged");
}

TEST(TextUtil, AnsiConversionsRoundTripAndTreatAbsentInputAsEmpty) {
  // A null input is treated as an empty string in both directions.
  EXPECT_EQ(AnsiToWide(nullptr), L"");
  EXPECT_EQ(WideToAnsiDup(nullptr), "");
  EXPECT_EQ(AnsiToWide("update\\ferrowin.rcd 中文"), L"update\\ferrowin.rcd 中文");
  EXPECT_EQ(WideToAnsiDup(L"update\\ferrowin.rcd 中文"), "update\\ferrowin.rcd 中文");
}

TEST(TextUtil, NewGuidStringHasTheFormatAndIsUniqueAcrossThreads) {
  const std::wregex format(L"[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
  std::mutex lock;
  std::set<std::wstring> seen;
  std::vector<std::thread> threads;
  // Four threads of 500 calls each make 2000 GUIDs. The set reaches 2000 only if no two calls in
  // any thread returned the same string.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        std::wstring guid = NewGuidString();
        // The lock protects the shared set, which std::set does not make safe for concurrent
        // inserts.
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_TRUE(std::regex_match(guid, format)) << win32::WideToUtf8(guid);
        seen.insert(guid);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(seen.size(), 2000u);
}

TEST(TextUtil, ReadFileToString) {
  testsupport::CTempFolder folder;
  // The length is given explicitly because the literal contains a NUL, which would otherwise end
  // the string early. Reading it back must preserve the NUL, the CR LF pair and the 0xFF byte.
  std::string binary("a\0b\r\n\xff", 6);
  folder.Write("switch.txt", binary);
  std::string out = "kept";
  // A missing file leaves the output as it was rather than clearing it.
  ReadFileToString(folder.Wide() + L"\\missing.txt", out);
  EXPECT_EQ(out, "kept");
  ReadFileToString(folder.Wide() + L"\\switch.txt", out);
  EXPECT_EQ(out, binary);
}

TEST(BasePackageId, DigestOfTheFirst63BytesOfUpdateIni) {
  testsupport::CTempFolder folder;
  // The expected id is "p" followed by the hex MD5 of the given bytes.
  auto digestOf = [](const std::string& bytes) {
    Md5Digest md5;
    md5.Update(bytes.data(), bytes.size());
    std::string hex = md5.HexDigest();
    return L"p" + std::wstring(hex.begin(), hex.end());
  };
  std::string longMarker(100, 'm');
  longMarker[70] = 'X';  // beyond the identifying bytes
  const std::pair<const char*, std::wstring> cases[] = {
      {nullptr, L""},
      {"", L""},
      {"base-1", digestOf("base-1")},
  };
  // The null row writes nothing, so on the first pass the file does not exist yet. Both an absent
  // file and an empty file give an empty id.
  for (const auto& [content, expected] : cases) {
    if (content) folder.Write("update.ini", content);
    EXPECT_EQ(GetBasePackageId(folder.Wide() + L"\\update.ini"), expected);
  }
  folder.Write("update.ini", longMarker);
  // The id of the 100-byte marker must equal the digest of its first 63 bytes only, so the 'X' at
  // index 70 has no effect on it.
  EXPECT_EQ(GetBasePackageId(folder.Wide() + L"\\update.ini"), digestOf(longMarker.substr(0, 63)));
}
