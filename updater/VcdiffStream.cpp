#include "VcdiffStream.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include "xdelta3.h"
}

namespace {

constexpr int kShortWrite = -1;
constexpr xoff_t kEncoderSourceWindow = 64u << 20;

// errno of a failed stream operation, never 0 (a failure must not read as success).
int StreamError() { return errno != 0 ? errno : EIO; }

// One block of the source in memory at a time; every request of another block replaces it.
class CSourceBlock {
 public:
  CSourceBlock(FILE* file, usize_t blockSize) : m_file(file), m_data(blockSize) {}

  // Loads block `number` into the descriptor; fewer bytes at the end of the file.
  int Load(xd3_source& source, xoff_t number) {
    const off_t offset = static_cast<off_t>(number) * static_cast<off_t>(source.blksize);
    errno = 0;
    if (fseeko(m_file, offset, SEEK_SET) != 0) return StreamError();
    const size_t got = fread(m_data.data(), 1, m_data.size(), m_file);
    if (got < m_data.size() && ferror(m_file)) return StreamError();
    source.curblkno = number;
    source.onblk = static_cast<usize_t>(got);
    source.curblk = m_data.data();
    return 0;
  }

 private:
  FILE* m_file;
  std::vector<uint8_t> m_data;
};

// Frees the stream's allocations however the driver leaves.
struct StreamGuard {
  xd3_stream* stream;
  ~StreamGuard() { xd3_free_stream(stream); }
};

int WriteAvailableOutput(xd3_stream& stream, FILE* output) {
  if (stream.avail_out == 0) return 0;
  errno = 0;
  const size_t written = fwrite(stream.next_out, 1, stream.avail_out, output);
  if (written != stream.avail_out) return errno != 0 ? errno : kShortWrite;
  xd3_consume_output(&stream);
  return 0;
}

}  // namespace

int RunVcdiffStream(int mode, FILE* input, FILE* source, FILE* output, unsigned int bufferSize) {
  if (input == nullptr || output == nullptr) return EINVAL;
  const bool decode = (mode == 0);
  if (bufferSize < kVcdiffMinBlock) bufferSize = kVcdiffMinBlock;

  xd3_stream stream;
  xd3_source src;
  xd3_config config;
  std::memset(&stream, 0, sizeof stream);
  std::memset(&src, 0, sizeof src);
  xd3_init_config(&config, XD3_ADLER32);
  config.winsize = bufferSize;
  int ret = xd3_config_stream(&stream, &config);
  StreamGuard guard{&stream};
  if (ret != 0) return ret;

  std::unique_ptr<CSourceBlock> block;
  if (source != nullptr) {
    src.blksize = bufferSize;
    // The encoder looks for matches this far back in the source (the command-line tool's
    // default); left at the library's minimum it would find almost none. Decoding ignores it.
    if (!decode) src.max_winsize = kEncoderSourceWindow;
    block = std::make_unique<CSourceBlock>(source, bufferSize);
    if ((ret = block->Load(src, 0)) != 0) return ret;
    if ((ret = xd3_set_source(&stream, &src)) != 0) return ret;
  }

  std::vector<uint8_t> inputBlock(bufferSize);
  errno = 0;
  if (fseeko(input, 0, SEEK_SET) != 0) return StreamError();

  bool sawHeader = false;
  for (;;) {
    errno = 0;
    const size_t got = fread(inputBlock.data(), 1, bufferSize, input);
    if (got < bufferSize && ferror(input)) return StreamError();
    const bool lastBlock = got < bufferSize;
    if (lastBlock) xd3_set_flags(&stream, XD3_FLUSH | stream.flags);
    xd3_avail_input(&stream, inputBlock.data(), static_cast<usize_t>(got));

    bool blockUsed = false;
    while (!blockUsed) {
      ret = decode ? xd3_decode_input(&stream) : xd3_encode_input(&stream);
      switch (ret) {
        case XD3_INPUT: blockUsed = true; break;
        case XD3_OUTPUT:
          if ((ret = WriteAvailableOutput(stream, output)) != 0) return ret;
          break;
        case XD3_GETSRCBLK:
          if (block && (ret = block->Load(src, src.getblkno)) != 0) return ret;
          break;
        case XD3_GOTHEADER: sawHeader = true; break;
        case XD3_WINSTART:
        case XD3_WINFINISH: break;
        default: return ret;
      }
    }
    if (lastBlock) break;
  }

  // A delta cut short inside a window is reported only here ("eof in decode"), and an
  // empty delta would otherwise decode to an empty file.
  if ((ret = xd3_close_stream(&stream)) != 0) return ret;
  if (decode && !sawHeader) return kShortWrite;
  errno = 0;
  if (fflush(output) != 0) return StreamError();
  return 0;
}
