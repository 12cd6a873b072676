// The delta driver against real files: deltas of the xdelta3 command-line tool and of the
// library's encoder decode byte-exact, and every damaged input or failed write is an error.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <vector>

extern "C" {
#include "xdelta3.h"
}

#include "CZipReader.h"
#include "TestBytes.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "VcdiffStream.h"

using namespace testsupport;
using namespace testutil;

namespace {

// Decodes `delta` against `source` (none when empty path) into `output` as staging does:
// buffer size 4096, which the driver raises to its minimum.
int Decode(const fs::path& delta, const fs::path& source, const fs::path& output) {
  FILE* in = fopen(delta.c_str(), "rb");
  FILE* src = source.empty() ? nullptr : fopen(source.c_str(), "rb");
  FILE* out = fopen(output.c_str(), "wb");
  // If any file fails to open, the result is -999 and the driver is never called.
  int rc = (in && out && (source.empty() || src)) ? RunVcdiffStream(0, in, src, out, 4096) : -999;
  for (FILE* f : {in, src, out})
    if (f && fclose(f) != 0 && rc == 0) rc = -998;
  return rc;
}

std::string EncodeInMemory(const std::string& target, const std::string& source, int flags) {
  // The buffer holds twice the target plus 4096 bytes, leaving room for incompressible input. size
  // receives the bytes written, and the result is trimmed to that count.
  std::vector<uint8_t> out(target.size() * 2 + 4096);
  usize_t size = 0;
  const int rc = xd3_encode_memory(reinterpret_cast<const uint8_t*>(target.data()), target.size(),
                                   reinterpret_cast<const uint8_t*>(source.data()), source.size(), out.data(), &size,
                                   out.size(), flags);
  EXPECT_EQ(rc, 0) << xd3_strerror(rc);
  return std::string(reinterpret_cast<const char*>(out.data()), size);
}

class VcdiffTest : public ::testing::Test {
 protected:
  // Each test gets its own folder; the file names old, new, cli.delta and out are reused between
  // cases inside one test.
  CTempFolder m_dir;

  // Writes old and new, makes the delta with the command-line tool's default options.
  fs::path CliDelta(const std::string& oldData, const std::string& newData) {
    WriteFile(m_dir / "old", oldData);
    WriteFile(m_dir / "new", newData);
    const fs::path delta = m_dir / "cli.delta";
    const std::string cmd = "xdelta3 -e -f -s '" + (m_dir / "old").string() + "' '" + (m_dir / "new").string() + "' '" +
                            delta.string() + "'";
    // EXPECT rather than ASSERT, so the path is still returned when the tool fails, and the later
    // decode then reports the error.
    EXPECT_EQ(RunShell(cmd), 0) << cmd;
    return delta;
  }
};

TEST_F(VcdiffTest, DecodesCliDeltasByteExact) {
  struct Case {
    const char* what;
    size_t size;
    int edits;
  };
  // Sizes around the driver's block: inside one block, exactly one, many blocks.
  const Case cases[] = {{"small file", 3000, 5},
                        {"exactly one block", 16384, 3},
                        {"many source blocks", 3 * 1024 * 1024 + 17, 200},
                        {"identical versions", 100000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string oldData = RandomBytes(c.size, 7);
    const std::string newData = Edited(oldData, c.edits, 11);
    const fs::path delta = CliDelta(oldData, newData);
    // The tool's default delta carries LZMA-compressed sections (secondary indicator bit).
    const std::string bytes = ReadFile(delta);
    ASSERT_GT(bytes.size(), 4u);
    // Byte 4 is the header indicator that follows the four VCDIFF magic and version bytes, and its
    // low bit marks secondary compression.
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]) & 0x01, 1) << "expected secondary compression";
    ASSERT_EQ(Decode(delta, m_dir / "old", m_dir / "out"), 0);
    // The comparison sits inside EXPECT_TRUE so that multi-megabyte strings are never printed on
    // failure.
    EXPECT_TRUE(ReadFile(m_dir / "out") == newData);
  }
}

TEST_F(VcdiffTest, DecodesDeltasOfMkpackagesByteExactAsTheToolDoes) {
  const std::string oldData = RandomBytes(500000, 51);
  const std::string newData = Edited(oldData, 60, 52);
  WriteFile(m_dir / "v1/update.ini", "v1");
  WriteFile(m_dir / "v1/app.dll", oldData);
  WriteFile(m_dir / "v2/update.ini", "v2");
  WriteFile(m_dir / "v2/app.dll", newData);
  // mkpackages writes its archives into out and prints their names, one per line, into the names
  // file.
  ASSERT_EQ(
      RunShell(std::string(SUITE_BIN_DIR) + "/mkpackages --id 2 '" + (m_dir / "out").string() + "' '" +
               (m_dir / "v1").string() + "' '" + (m_dir / "v2").string() + "' > '" + (m_dir / "names").string() + "'"),
      0);
  // The last archive named is the patch package of v2.
  std::string names = ReadFile(m_dir / "names");
  // Dropping the trailing newline lets rfind find the newline before the last name. With only one
  // name, rfind returns npos, and npos + 1 wraps to 0, so the whole string is used.
  names.pop_back();
  const std::string patch = names.substr(names.rfind('\n') + 1);
  CZipReader zip;
  const std::string archive = (m_dir / "out" / patch).string();
  ASSERT_TRUE(zip.OpenFile(std::wstring(archive.begin(), archive.end())));
  long count = 0;
  ASSERT_TRUE(zip.GetEntryCount(count));
  bool found = false;
  for (long i = 0; i < count; ++i) {
    CZipEntryInfo info;
    ASSERT_TRUE(zip.GetEntryInfo(i, info));
    // Only the entry named app.dll.delta is extracted, and found records that it was present.
    if (info.name != "app.dll.delta") continue;
    found = true;
    const std::string target = (m_dir / "app.dll.delta").string();
    ASSERT_TRUE(zip.ExtractEntry(i, std::wstring(target.begin(), target.end())));
  }
  ASSERT_TRUE(found);
  // The same delta is decoded both by this driver and by the command-line tool, and both outputs
  // must equal the new version.
  ASSERT_EQ(Decode(m_dir / "app.dll.delta", m_dir / "v1/app.dll", m_dir / "out1"), 0);
  EXPECT_TRUE(ReadFile(m_dir / "out1") == newData);
  ASSERT_EQ(RunShell("xdelta3 -d -f -s '" + (m_dir / "v1/app.dll").string() + "' '" +
                     (m_dir / "app.dll.delta").string() + "' '" + (m_dir / "out2").string() + "'"),
            0);
  EXPECT_TRUE(ReadFile(m_dir / "out2") == newData);
}

TEST_F(VcdiffTest, MovedBlocksAcrossTheWholeSourceAreServed) {
  // The second half first: the decoder asks for late source blocks before early ones.
  const std::string oldData = RandomBytes(2 * 1024 * 1024, 3);
  // The first 1 MiB of the new data is the old data from offset 1048576 onward, then "middle",
  // then the old first half.
  const std::string newData = oldData.substr(oldData.size() / 2) + "middle" + oldData.substr(0, oldData.size() / 2);
  ASSERT_EQ(Decode(CliDelta(oldData, newData), m_dir / "old", m_dir / "out"), 0);
  EXPECT_TRUE(ReadFile(m_dir / "out") == newData);
}

TEST_F(VcdiffTest, DeltaOfExactBlockMultipleFinishesOnTheEmptyLastRead) {
  // Incompressible target, no secondary compression: the delta's size follows the target's
  // size closely, so one of a few target sizes gives a delta of exactly three blocks.
  const std::string source = RandomBytes(50000, 5);
  std::string target, delta;
  // Target sizes run from 49152 downward, at most 399 tries, until the delta is exactly 49152
  // bytes. XD3_ADLER32 is the only flag passed.
  for (size_t size = 3 * 16384; size > 3 * 16384 - 400 && delta.size() != 3 * 16384; --size) {
    target = RandomBytes(size, 9);
    delta = EncodeInMemory(target, source, XD3_ADLER32);
  }
  // If no size in that range produced an exact three-block delta, the test stops here.
  ASSERT_EQ(delta.size(), 3u * 16384);
  WriteFile(m_dir / "old", source);
  WriteFile(m_dir / "d", delta);
  ASSERT_EQ(Decode(m_dir / "d", m_dir / "old", m_dir / "out"), 0);
  EXPECT_TRUE(ReadFile(m_dir / "out") == target);
}

TEST_F(VcdiffTest, EncodeModeRoundTrips) {
  const std::string oldData = RandomBytes(300000, 1);
  const std::string newData = Edited(oldData, 40, 2);
  WriteFile(m_dir / "old", oldData);
  WriteFile(m_dir / "new", newData);
  FILE* in = fopen((m_dir / "new").c_str(), "rb");
  FILE* src = fopen((m_dir / "old").c_str(), "rb");
  FILE* out = fopen((m_dir / "d").c_str(), "wb");
  // Mode 1 encodes new against old with a 1 MiB buffer, while Decode passes mode 0.
  ASSERT_EQ(RunVcdiffStream(1, in, src, out, 1 << 20), 0);
  fclose(in);
  fclose(src);
  // Only the output's close is asserted, because that close flushes the delta to disk.
  ASSERT_EQ(fclose(out), 0);
  // Forty edits in 300000 bytes must give a delta smaller than 75000 bytes.
  EXPECT_LT(fs::file_size(m_dir / "d"), newData.size() / 4);
  ASSERT_EQ(Decode(m_dir / "d", m_dir / "old", m_dir / "out"), 0);
  EXPECT_TRUE(ReadFile(m_dir / "out") == newData);
}

TEST_F(VcdiffTest, DamagedDeltasAndWrongSourcesFail) {
  const std::string oldData = RandomBytes(200000, 21);
  const std::string newData = Edited(oldData, 30, 22);
  const std::string good = ReadFile(CliDelta(oldData, newData));
  std::string corrupt = good;
  // Eight bytes starting at the middle of the delta are inverted by XOR with 0xff.
  for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 8; ++i)
    corrupt[i] = static_cast<char>(corrupt[i] ^ 0xff);
  // A source with a different set of edits, so the delta's copies would read bytes other than the
  // ones it was made against.
  const std::string otherSource = Edited(oldData, 30, 99);

  struct Case {
    const char* what;
    std::string delta;
    std::string source;
  };
  const Case cases[] = {
      {"empty delta", "", oldData},
      {"header only, cut in the first window", good.substr(0, 12), oldData},
      {"cut in half", good.substr(0, good.size() / 2), oldData},
      {"last byte missing", good.substr(0, good.size() - 1), oldData},
      {"bytes flipped", corrupt, oldData},
      {"not a delta", "plain text that is not VCDIFF at all", oldData},
      {"wrong source", good, otherSource},
      {"empty source", good, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(m_dir / "d", c.delta);
    WriteFile(m_dir / "src", c.source);
    // Any nonzero code passes, including Decode's own -999 and -998.
    EXPECT_NE(Decode(m_dir / "d", m_dir / "src", m_dir / "out"), 0);
  }
}

TEST_F(VcdiffTest, FullDiskFails) {
  // A child whose file size limit stands for a disk that fills after 64 KiB of output.
  const std::string oldData = RandomBytes(400000, 31);
  const std::string newData = Edited(oldData, 10, 32);
  const fs::path delta = CliDelta(oldData, newData);
  struct Case {
    const char* what;
    rlim_t limit;
  };
  for (const Case& c : {Case{"nothing fits", 0}, Case{"part fits", 65536}}) {
    SCOPED_TRACE(c.what);
    // Forking keeps the file size limit inside the child, so the parent and later tests can still
    // write normally.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
      // child.
      signal(SIGXFSZ, SIG_IGN);
      // The soft and hard limits are both set. A limit of 0 lets no byte be written, while 65536
      // lets the first 64 KiB through.
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      const int rc = Decode(delta, m_dir / "old", m_dir / "out");
      // The exit status is inverted: 0 when decoding failed as required, 1 when it wrongly
      // succeeded. _exit also skips the child's copies of the fixture cleanup and gtest's exit
      // handling.
      _exit(rc != 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // If the child did not exit normally, it was ended by a signal, which counts as a failure
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "decode reported success on a full disk";
  }
}

}  // namespace
