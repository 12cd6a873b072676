/*
 * Checks Md5Digest against the RFC 1321 suite, both in one call and in pieces, and against md5sum
 * for lengths around the padding boundary. It then checks GetFileMd5 on a large random file, a
 * missing file and an empty one.
 */
#include <gtest/gtest.h>

#include <random>

#include "FileMd5.h"
#include "md5/Md5Digest.h"
#include "testsupport/Files.h"
#include "testsupport/Md5sum.h"
#include "testsupport/TempFolder.h"
#include "platform/win32.h"

namespace {

struct Md5Case {
  const char* text;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5.
const Md5Case kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// Piece length 0 hashes the text in one Update. Any other length feeds pieces of that size, the
// last one possibly shorter, and ends with a zero-length Update that must change nothing. For
// example, "abc" in pieces of 55 is one 3-byte Update followed by the empty one.
std::string DigestOf(const std::string& text, size_t pieceLength) {
  Md5Digest md5;
  if (pieceLength == 0) {
    md5.Update(text.data(), text.size());
  } else {
    for (size_t at = 0; at < text.size(); at += pieceLength)
      md5.Update(text.data() + at, std::min(pieceLength, text.size() - at));
    md5.Update(text.data(), 0);
  }
  return md5.HexDigest();
}

}  // namespace

TEST(Md5Digest, MatchesTheRfc1321SuiteInOneCallOrInPieces) {
  // Piece lengths that straddle the 64-byte block and the 56-byte padding boundary.
  for (const Md5Case& c : kRfc1321Suite) {
    for (size_t piece : {0, 1, 3, 55, 63, 64, 65}) {
      EXPECT_EQ(DigestOf(c.text, piece), c.digest) << "text \"" << c.text << "\" in pieces of " << piece;
    }
  }
}

TEST(Md5Digest, LengthsAroundThePaddingBoundaryMatchMd5sum) {
  testsupport::CTempFolder folder;
  // MD5 appends a 0x80 byte and an 8-byte length. So 55 bytes still fit in one 64-byte block while
  // 56 spill into a second, and 119 and 120 are the same edge one block later.
  for (size_t length : {55, 56, 57, 63, 64, 65, 119, 120, 128}) {
    std::string bytes(length, 'x');
    folder.Write("pad.bin", bytes);
    EXPECT_EQ(DigestOf(bytes, 0), testsupport::Md5sumOf(folder.Native("pad.bin"))) << "length " << length;
  }
}

TEST(GetFileMd5, MultiMegabyteFileEqualsMd5sum) {
  testsupport::CTempFolder folder;
  // 17 bytes past 5 MiB, from a fixed seed so the content is the same on every run.
  std::string bytes(5 * 1024 * 1024 + 17, '\0');
  std::mt19937 random(12345);
  for (char& b : bytes) b = static_cast<char>(random());
  folder.Write("package.zip", bytes);

  std::wstring digest = GetFileMd5(folder.Wide() + L"\\package.zip");
  EXPECT_EQ(win32::WideToUtf8(digest), testsupport::Md5sumOf(folder.Native("package.zip")));
}

// A missing file gives an empty string, while an empty file gives the MD5 of no bytes, which is
// the first RFC entry.
TEST(GetFileMd5, MissingFileIsEmptyAndEmptyFileIsTheEmptyDigest) {
  testsupport::CTempFolder folder;
  folder.Write("empty.zip", "");
  EXPECT_EQ(GetFileMd5(folder.Wide() + L"\\missing.zip"), L"");
  EXPECT_EQ(GetFileMd5(folder.Wide() + L"\\empty.zip"), L"d41d8cd98f00b204e9800998ecf8427e");
}
