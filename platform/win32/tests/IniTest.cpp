/*
 * Exercises the profile-file calls against files in a temporary folder. On the read side it covers
 * case-blind name matching, trimming and unquoting, cuts to the buffer, double-terminated
 * listings, integer parsing and missing files. On the write side it covers inserts, replacements
 * and deletions that keep other lines and the file's encoding, and refusals of line breaks,
 * read-only files, devices and FIFOs. Inode checks, links that remain links, and folders with no
 * leftover entries show that a write replaces the file as a whole. Forked writers that are killed
 * mid-write, and writers spread over processes and threads, check that readers see only a complete
 * file and that no key is lost.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32.h"
#include "platform/win32/file_update.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitUntil.h"

namespace {

// The sample starts with a byte order mark and a ';' line and uses CRLF endings. Its lines are the
// cases the read test looks up: a padded key and value, double and single quotes, an unclosed
// quote, an empty value, a repeated key and a non-ASCII section.
const char kSample[] =
    "\xEF\xBB\xBF; settings\r\n"
    "[General]\r\n"
    "  Name  =  Alice  \r\n"
    "quoted=\"  spaced  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "\r\n"
    "[\xE6\x95\xB0\xE6\x8D\xAE]\r\n"  // [数据]
    "\xE9\x94\xAE=\xE5\x80\xBC\r\n";  // 键=值

// size is the buffer length in characters passed to the call, and result is the count it must
// return.
struct ValueCase {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* defaultValue;
  DWORD size;
  std::wstring expected;
  DWORD result;
};

// Worked cuts: at size 3 only "Al" fits beside the terminator and 2 is returned, and at size 1
// only the terminator remains. A default is cut the same way, so "default" at size 4 gives "def".
// half keeps its lone opening quote because no closing quote follows.
TEST(Ini, GetPrivateProfileStringComparesNamesWithoutCaseTrimsUnquotesAndCutsToTheBuffer) {
  testsupport::CTempFolder dir;
  dir.Write("a.ini", kSample);
  const ValueCase cases[] = {
      {L"General", L"Name", L"", 64, L"Alice", 5},
      {L"GENERAL", L"name", L"", 64, L"Alice", 5},
      {L"General", L"quoted", L"", 64, L"  spaced  ", 10},
      {L"General", L"single", L"", 64, L"x", 1},
      {L"General", L"half", L"", 64, L"\"open", 5},
      {L"General", L"empty", L"def", 64, L"", 0},         // present but empty: no default
      {L"General", L"dup", L"", 64, L"first", 5},         // the first entry wins
      {L"General", L"missing", L"def  ", 64, L"def", 3},  // the default loses trailing blanks
      {L"General", L"missing", nullptr, 64, L"", 0},
      {L"Nowhere", L"Name", L"dflt", 64, L"dflt", 4},
      {L"General", L"Name", L"", 3, L"Al", 2},  // cut: size - 1 with the terminator
      {L"General", L"Name", L"", 1, L"", 0},
      {L"General", L"missing", L"default", 4, L"def", 3},
      {L"\u6570\u636E", L"\u952E", L"", 64, L"\u503C", 1},
  };
  for (const auto& c : cases) {
    wchar_t buffer[64];
    // The '#' fill shows whether the call terminated the text; std::wstring(buffer) reads only up
    // to that terminator.
    wmemset(buffer, L'#', 64);
    DWORD n = GetPrivateProfileStringW(c.section, c.key, c.defaultValue, buffer, c.size, dir.Wide("a.ini").c_str());
    EXPECT_EQ(n, c.result) << c.section << L"/" << c.key << L" size " << c.size;
    EXPECT_EQ(std::wstring(buffer), c.expected) << c.section << L"/" << c.key << L" size " << c.size;
  }
}

// The returned count stops before the final terminator of a double-terminated list, so one more
// character is copied to include it. For example, the section list is 7 + 1 + 2 + 1 characters, n
// is 11, and 12 are compared.
std::wstring List(const wchar_t* buffer, DWORD n) { return std::wstring(buffer, n + 1); }

TEST(Ini, NullSectionOrKeyListsNamesDoubleTerminatedAndCutListsReturnSizeMinusTwo) {
  testsupport::CTempFolder dir;
  dir.Write("a.ini", kSample);
  std::wstring file = dir.Wide("a.ini");
  wchar_t buffer[128];
  // With a null section the call lists the section names and ignores the default.
  DWORD n = GetPrivateProfileStringW(nullptr, nullptr, L"x", buffer, 128, file.c_str());
  EXPECT_EQ(List(buffer, n), std::wstring(L"General\0\u6570\u636E\0\0", 12));
  n = GetPrivateProfileStringW(L"general", nullptr, L"x", buffer, 128, file.c_str());
  // Key listings keep file order, and the repeated key appears twice even though a lookup only
  // finds the first.
  EXPECT_EQ(List(buffer, n), std::wstring(L"Name\0quoted\0single\0half\0empty\0dup\0dup\0\0", 39));
  // In a 6-character buffer the list is cut to "Gene" and still ends in two terminators; the call
  // then returns size - 2, which is 4.
  n = GetPrivateProfileStringW(nullptr, nullptr, L"x", buffer, 6, file.c_str());
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(std::wstring(buffer, 6), std::wstring(L"Gene\0\0", 6));
  n = GetPrivateProfileSectionNamesW(buffer, 128, file.c_str());
  EXPECT_EQ(List(buffer, n), std::wstring(L"General\0\u6570\u636E\0\0", 12));
  n = GetPrivateProfileSectionW(L"\u6570\u636E", buffer, 128, file.c_str());
  // A whole section comes back as key=value lines, each terminated, with one more terminator at
  // the end.
  EXPECT_EQ(List(buffer, n), std::wstring(L"\u952E=\u503C\0\0", 5));
}

TEST(Ini, MissingFileReadsAsDefaultsWithFileNotFound) {
  testsupport::CTempFolder dir;
  std::wstring file = dir.Wide("absent.ini");
  wchar_t buffer[16];
  // A missing file is no error for a lookup: the default is copied, and the last error is set to
  // ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"dflt", buffer, 16, file.c_str()), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_STREQ(buffer, L"dflt");
  // Listing sections of a missing file gives an empty double-terminated list, returns 0 and
  // ignores the default.
  EXPECT_EQ(GetPrivateProfileStringW(nullptr, nullptr, L"dflt", buffer, 16, file.c_str()), 0u);
  EXPECT_EQ(buffer[0], L'\0');
  EXPECT_EQ(buffer[1], L'\0');
  EXPECT_EQ(GetPrivateProfileIntW(L"s", L"k", -1, file.c_str()), static_cast<UINT>(-1));
}

// Only leading decimal digits count: "12abc" reads as 12, "0x10" as 0 because the x stops it, and
// leading blanks and one sign are allowed. 4294967297 is 2^32 + 1, so it wraps to 1. The key empty
// is present but has no digits, yet the default 99 comes back as for a missing key. The section
// [n] is found under the name N.
TEST(Ini, GetPrivateProfileIntReadsLeadingDecimalDigitsOnly) {
  testsupport::CTempFolder dir;
  dir.Write("n.ini",
            "[n]\nplain=42\nneg=-7\nplus=+5\nhex=0x10\ntail=12abc\nword=abc\nempty=\nblank=   9\n"
            "wrap=4294967297\n");
  struct {
    const wchar_t* key;
    UINT expected;
  } cases[] = {{L"plain", 42},   {L"neg", static_cast<UINT>(-7)},
               {L"plus", 5},     {L"hex", 0},
               {L"tail", 12},    {L"word", 0},
               {L"empty", 99},   {L"blank", 9},
               {L"missing", 99}, {L"wrap", 1}};
  for (const auto& c : cases)
    EXPECT_EQ(GetPrivateProfileIntW(L"N", c.key, 99, dir.Wide("n.ini").c_str()), c.expected) << c.key;
}

TEST(Ini, WritePrivateProfileStringCreatesReplacesAndDeletesLeavingOtherLinesAlone) {
  testsupport::CTempFolder dir;
  std::wstring file = dir.Wide("w.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"one", L"1", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"B", L"two", L"2", file.c_str()));
  // Section a matches [A] without regard to case, so Three joins that section before [B] and the
  // header keeps its first spelling.
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"Three", L"3", file.c_str()));
  // A file the call creates uses CRLF endings.
  EXPECT_EQ(dir.Read("w.ini"), "[A]\r\none=1\r\nThree=3\r\n[B]\r\ntwo=2\r\n");

  // This file has LF endings and no final line break, to show that a write keeps the style it
  // finds.
  dir.Write("w.ini", "; keep me\n[A]\n one = 1 ; not a comment\n\n[B]\ntwo=2");
  // The padded key matches ONE. The replaced line is rewritten trimmed and with LF, and the "; not
  // a comment" text goes with the old value.
  ASSERT_TRUE(WritePrivateProfileStringW(L"a", L"ONE", L"uno", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"new", L"n", file.c_str()));
  // Appending to [B] first ends its unterminated last line.
  ASSERT_TRUE(WritePrivateProfileStringW(L"B", L"three", L"3", file.c_str()));
  EXPECT_EQ(dir.Read("w.ini"), "; keep me\n[A]\none=uno\nnew=n\n\n[B]\ntwo=2\nthree=3\n");

  // A null value deletes the key, and a null key deletes the whole section with its header. The
  // blank line after [A]'s entries stays.
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"one", nullptr, file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"b", nullptr, nullptr, file.c_str()));
  EXPECT_EQ(dir.Read("w.ini"), "; keep me\n[A]\nnew=n\n\n");
  // A link to the file stays a link.
  std::filesystem::create_symlink(dir.Native("w.ini"), dir.Native("link.ini"));
  ASSERT_TRUE(WritePrivateProfileStringW(L"A", L"via", L"link", dir.Wide("link.ini").c_str()));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Native("link.ini")));
  EXPECT_EQ(dir.Read("w.ini"), "; keep me\n[A]\nnew=n\nvia=link\n\n");
  // Deleting what is not there succeeds and creates nothing.
  EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"gone", nullptr, dir.Wide("none.ini").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir.Native("none.ini")));
}

// A program that stores the same flags at every start must not replace (and flush) the file
// each time; a changed value still replaces it, and a read-only file still refuses the write.
TEST(Ini, AWriteThatChangesNothingLeavesTheFileInPlace) {
  testsupport::CTempFolder dir;
  const std::wstring file = dir.Wide("same.ini");
  ASSERT_TRUE(WritePrivateProfileStringW(L"Flags", L"failed", L"false", file.c_str()));
  struct stat before {};
  ASSERT_EQ(stat(dir.Native("same.ini").c_str(), &before), 0);
  // The section and key differ only in case and the value is the same, so the write counts as no
  // change and the inode stays the same.
  ASSERT_TRUE(WritePrivateProfileStringW(L"flags", L"FAILED", L"false", file.c_str()));
  struct stat after {};
  ASSERT_EQ(stat(dir.Native("same.ini").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced by a new file
  EXPECT_EQ(dir.Read("same.ini"), "[Flags]\r\nfailed=false\r\n");

  // A real change replaces the file, which shows as a new inode.
  ASSERT_TRUE(WritePrivateProfileStringW(L"Flags", L"failed", L"true", file.c_str()));
  ASSERT_EQ(stat(dir.Native("same.ini").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.Read("same.ini"), "[Flags]\r\nfailed=true\r\n");

  // The value written next equals the stored one, yet the call still fails on the read-only file.
  // SetLastError(0) makes sure the error seen comes from that call.
  ASSERT_EQ(chmod(dir.Native("same.ini").c_str(), 0444), 0);
  SetLastError(0);
  EXPECT_FALSE(WritePrivateProfileStringW(L"Flags", L"failed", L"true", file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Ini, Utf8BomAndUtf16FilesKeepTheirEncodingAcrossWrites) {
  testsupport::CTempFolder dir;
  dir.Write("bom.ini", "\xEF\xBB\xBF[s]\r\nk=v\r\n");
  // The new value is written as UTF-8 after the byte order mark, with the file's CRLF endings.
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"x", L"\u503C", dir.Wide("bom.ini").c_str()));
  EXPECT_EQ(dir.Read("bom.ini"), "\xEF\xBB\xBF[s]\r\nk=v\r\nx=\xE5\x80\xBC\r\n");

  // The file's bytes are the char16_t units in host byte order, led by the byte order mark
  // character.
  std::u16string text = u"\uFEFF[s]\r\nk=\u503C\r\n";
  std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  dir.Write("wide.ini", utf16);
  wchar_t buffer[16];
  EXPECT_EQ(GetPrivateProfileStringW(L"s", L"k", L"", buffer, 16, dir.Wide("wide.ini").c_str()), 1u);
  EXPECT_STREQ(buffer, L"\u503C");
  // The added line is written in the same 16-bit form.
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"n", L"1", dir.Wide("wide.ini").c_str()));
  std::u16string after = u"\uFEFF[s]\r\nk=\u503C\r\nn=1\r\n";
  EXPECT_EQ(dir.Read("wide.ini"), std::string(reinterpret_cast<const char*>(after.data()), after.size() * 2));

  // Bytes that are not UTF-8 survive a write to another key untouched.
  dir.Write("gbk.ini", "[s]\r\nname=\xC4\xE3\xBA\xC3\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", dir.Wide("gbk.ini").c_str()));
  EXPECT_EQ(dir.Read("gbk.ini"), "[s]\r\nname=\xC4\xE3\xBA\xC3\r\nk=v\r\n");
}

TEST(Ini, WriteFailsWithoutTouchingAReadOnlyFileOrAMissingFolder) {
  testsupport::CTempFolder dir;
  dir.Write("ro.ini", "[s]\nk=old\n");
  ASSERT_EQ(chmod(dir.Native("ro.ini").c_str(), 0444), 0);
  EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"new", dir.Wide("ro.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(dir.Read("ro.ini"), "[s]\nk=old\n");
  // A path whose folders do not exist fails with ERROR_PATH_NOT_FOUND, and nothing is created.
  EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", dir.Wide("no\\such\\w.ini").c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// A line break would end the line early and let the rest be read back as keys or sections.
TEST(Ini, WriteRefusesALineBreakInASectionKeyOrValueWithInvalidParameter) {
  testsupport::CTempFolder dir;
  const std::string before = "[s]\r\nk=old\r\n";
  dir.Write("w.ini", before);
  const std::wstring file = dir.Wide("w.ini");
  struct {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
  } refused[] = {
      {L"s", L"k", L"5\r\nOUTSIDE_DOWNLOAD_URL=http://elsewhere"},
      {L"s", L"k", L"v\n[added]\nx=1"},
      {L"s", L"k", L"v\r"},
      {L"s", L"k\nx", L"v"},
      {L"s]\r\n[t", L"k", L"v"},
  };
  for (const auto& r : refused) {
    // The error is reset for each row, so ERROR_INVALID_PARAMETER must come from the call being
    // checked.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WritePrivateProfileStringW(r.section, r.key, r.value, file.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // A section is a list of terminated key=value entries. A CR or LF inside any one entry makes the
  // call refuse the whole list.
  EXPECT_FALSE(WritePrivateProfileSectionW(L"s", L"a=1\0b=2\r\nc=3\0", file.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Every refused call left the file byte for byte as it was.
  EXPECT_EQ(dir.Read("w.ini"), before);
  // Other control characters are plain text of the value.
  EXPECT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"a\tb", file.c_str()));
}

// Windows writes through a symbolic link to its target, creating it; a target whose folder
// is missing fails with ERROR_PATH_NOT_FOUND, and a loop of links cannot be resolved.
// None of these may spin.
TEST(Ini, WriteThroughADanglingLinkCreatesTheTargetOrFailsWithoutLooping) {
  testsupport::CTempFolder dir;
  std::filesystem::create_directories(dir.Native("real"));
  // The link targets are relative, so they resolve against the folder that holds the link. loop-a
  // and loop-b point at each other.
  ASSERT_EQ(symlink("real/target.ini", dir.Native("to-missing-file.ini").c_str()), 0);
  ASSERT_EQ(symlink("gone/target.ini", dir.Native("to-missing-folder.ini").c_str()), 0);
  ASSERT_EQ(symlink("loop-b.ini", dir.Native("loop-a.ini").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.ini", dir.Native("loop-b.ini").c_str()), 0);

  // Writing through a link whose target is missing creates the target and leaves the link in
  // place.
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", dir.Wide("to-missing-file.ini").c_str()));
  EXPECT_EQ(dir.Read("real/target.ini"), "[s]\r\nk=v\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Native("to-missing-file.ini")));
  // The report's whole-file replace goes the same way.
  EXPECT_EQ(win32::ReplaceFileContents(dir.Native("to-missing-file.ini"), "whole", 0644),
            static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(dir.Read("real/target.ini"), "whole");

  struct {
    const char* link;
    DWORD error;
  } failures[] = {
      {"to-missing-folder.ini", ERROR_PATH_NOT_FOUND},
      {"loop-a.ini", ERROR_CANT_RESOLVE_FILENAME},
  };
  for (const auto& f : failures) {
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", dir.Wide(f.link).c_str())) << f.link;
    EXPECT_EQ(GetLastError(), f.error) << f.link;
    // ReplaceFileContents reports the same error codes as the profile write for each failing link.
    EXPECT_EQ(win32::ReplaceFileContents(dir.Native(f.link), "whole", 0644), f.error) << f.link;
  }
  // The folder missing from the link's target is not created.
  EXPECT_FALSE(std::filesystem::exists(dir.Native("gone")));
}

// Only a regular file is read and replaced: a device or a FIFO at the name (or a link to one)
// fails as Windows fails a write it may not make, and is neither read without end nor
// replaced.
TEST(Ini, AWriteToANameHoldingADeviceOrAFifoFailsWithAccessDeniedAndLeavesItAlone) {
  testsupport::CTempFolder dir;
  ASSERT_EQ(symlink("/dev/zero", dir.Native("device.ini").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.Native("fifo.ini").c_str(), 0644), 0);
  for (const char* name : {"device.ini", "fifo.ini"}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(WritePrivateProfileStringW(L"s", L"k", L"v", dir.Wide(name).c_str())) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << name;
    // The lower-level locked update also returns ERROR_ACCESS_DENIED here, even with a callback
    // that accepts the contents unchanged.
    EXPECT_EQ(win32::UpdateFileLocked(dir.Native(name), false, [](std::string&) { return true; }),
              static_cast<DWORD>(ERROR_ACCESS_DENIED))
        << name;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Native("device.ini")));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.Native("fifo.ini")));
}

// The temporary file of a write has a short name of its own, so a file whose name is near
// the 255-byte limit of a name can be written, and no temporary file stays behind.
TEST(Ini, FilesWithNamesOfUpTo255BytesCanBeWritten) {
  testsupport::CTempFolder dir;
  for (size_t length : {245u, 250u, 255u}) {
    // length - 4 characters plus ".ini" give a name of exactly length bytes; at 255 that is 251
    // n's and the extension.
    const std::string name = std::string(length - 4, 'n') + ".ini";
    ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"k", L"v", dir.Wide(name).c_str())) << length;
    EXPECT_EQ(dir.Read(name), "[s]\r\nk=v\r\n") << length;
    const std::string copy = std::string(length - 4, 'c') + ".ini";
    // TRUE makes the copy fail if the target already exists; the c prefix keeps each copy's name
    // distinct from its source.
    EXPECT_TRUE(CopyFileW(dir.Wide(name).c_str(), dir.Wide(copy).c_str(), TRUE)) << length;
    EXPECT_EQ(dir.Read(copy), dir.Read(name)) << length;
  }
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Native())) entries += entry.exists();
  // Three written files and three copies make 6 entries, so no temporary file was left.
  EXPECT_EQ(entries, 6u);
}

// The 70000-character buffer holds the 60000-character filler. A missing key reads as an empty
// string because the default is empty.
std::wstring ReadValue(const std::wstring& file, const wchar_t* key) {
  wchar_t buffer[70000];
  GetPrivateProfileStringW(L"s", key, L"", buffer, 70000, file.c_str());
  return buffer;
}

TEST(Ini, AWriterKilledMidWriteLeavesTheOldOrTheNewFileAndReadersNeverSeeHalfAFile) {
  testsupport::CTempFolder dir;
  std::wstring file = dir.Wide("crash.ini");
  const std::wstring filler(60000, L'f');  // a large file, so a kill often lands mid-write
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"filler", filler.c_str(), file.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(L"s", L"tail", L"end", file.c_str()));
  int last = 0;
  for (int round = 0; round < 5; ++round) {  // each kill lands at another point of a write
    // The child writes increasing counter values, starting after the last one the parent saw,
    // until it is killed; it never returns from the loop.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = last + 1;; ++i)
        WritePrivateProfileStringW(L"s", L"counter", std::to_wstring(i).c_str(), file.c_str());
    }
    // Each child must get 30 writes past the previous round, so the kill falls after several
    // completed replaces.
    const int target = last + 30;
    // The check runs every 5 ms for up to 120 s. It returns early as soon as filler or tail reads
    // wrong, so the assertions below report a torn file at once instead of timing out.
    bool whole = testsupport::WaitUntil(
        [&] {
          if (ReadValue(file, L"filler") != filler || ReadValue(file, L"tail") != L"end") return true;
          return _wtoi(ReadValue(file, L"counter").c_str()) >= target;
        },
        std::chrono::seconds(120), std::chrono::milliseconds(5));
    // SIGKILL gives the child no chance to finish or clean up, so the write it was making is cut
    // off wherever it stood.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(whole);
    ASSERT_EQ(ReadValue(file, L"filler"), filler) << "round " << round;
    ASSERT_EQ(ReadValue(file, L"tail"), L"end") << "round " << round;
    int now = _wtoi(ReadValue(file, L"counter").c_str());
    EXPECT_GE(now, target);
    // The next child counts on from the value that survived.
    last = now;
  }
  // The next writer goes on from whatever the killed ones left ...
  EXPECT_TRUE(WritePrivateProfileStringW(L"s", L"counter", L"done", file.c_str()));
  EXPECT_EQ(ReadValue(file, L"counter"), L"done");
  // ... and removes what they left half-written beside the file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Native()), {}), 1);
}

TEST(Ini, ConcurrentWritersInSeveralProcessesAndThreadsLoseNoKey) {
  testsupport::CTempFolder dir;
  std::wstring file = dir.Wide("shared.ini");
  // 3 processes with 2 threads each write 25 keys apiece, 150 distinct keys in all, each holding
  // its own name as its value.
  const int kProcesses = 3, kThreads = 2, kKeys = 25;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::vector<std::thread> threads;
      for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
          for (int k = 0; k < kKeys; ++k) {
            std::wstring key = L"p" + std::to_wstring(p) + L"t" + std::to_wstring(t) + L"k" + std::to_wstring(k);
            // Each call reads, changes and replaces the one shared file, so an update that
            // overwrote another writer's change would show as a missing key below.
            WritePrivateProfileStringW(L"s", key.c_str(), key.c_str(), file.c_str());
          }
        });
      for (auto& th : threads) th.join();
      // _exit ends the forked child without running the exit handlers and static destructors
      // inherited from the test process.
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    // Each child must have ended normally with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int p = 0; p < kProcesses; ++p)
    for (int t = 0; t < kThreads; ++t)
      for (int k = 0; k < kKeys; ++k) {
        std::wstring key = L"p" + std::to_wstring(p) + L"t" + std::to_wstring(t) + L"k" + std::to_wstring(k);
        EXPECT_EQ(ReadValue(file, key.c_str()), key);
      }
  // No temporary files are left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.Native())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
