/*
 * Reads zip archives through minizip, either from a file or from a buffer the caller owns, and
 * extracts single entries to disk. OpenFile and OpenMemory both call Close first. When minizip
 * does not open the data, they fall back to recognizing an archive with no entries and record that
 * in m_empty, which GetEntryCount reports as zero entries. Entries are reached by index: GoToEntry
 * walks forward from the current entry and rewinds only for a smaller index, so ascending access
 * costs one step per entry. ExtractEntry refuses links, checks the byte count and CRC itself, and
 * restores the mode bits and modification time.
 */
#include "CZipReader.h"

#include <unzip.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "FileSystemUtil.h"
#include "PathUtil.h"
#include "platform/win32.h"

// Cursor over the caller's buffer. OpenMemory allocates only this struct and stores the pointer,
// so the bytes must stay alive while the archive is open.
struct CZipReader::MemoryStream {
  const unsigned char* data = nullptr;
  ZPOS64_T size = 0;
  ZPOS64_T position = 0;
};

namespace {

constexpr unsigned kMadeOnUnix = 3;
constexpr size_t kCopyBlock = 64 * 1024;

// opaque is the MemoryStream, which is also returned as the handle every other callback receives.
// Each open rewinds the shared cursor to the start.
voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int mode) {
  // Read-only: the archive in memory is never written.
  if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) return nullptr;
  auto* stream = static_cast<CZipReader::MemoryStream*>(opaque);
  stream->position = 0;
  return stream;
}

// Reads are clipped at the end of the buffer. For example, asking for 5 bytes at position 3 of a
// 5-byte buffer copies 2 bytes, and a read at the end returns 0.
uLong ZCALLBACK MemoryRead(voidpf, voidpf handle, void* buf, uLong size) {
  auto* stream = static_cast<CZipReader::MemoryStream*>(handle);
  const ZPOS64_T left = stream->size - stream->position;
  const uLong count = static_cast<uLong>(size < left ? size : left);
  std::memcpy(buf, stream->data + stream->position, count);
  stream->position += count;
  return count;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf handle) {
  return static_cast<CZipReader::MemoryStream*>(handle)->position;
}

// ZPOS64_T is unsigned, so seeks only move forward from the chosen origin. Comparing offset with
// size minus base rejects positions past the end without overflowing. For example, with size 100
// and position 90, SEEK_CUR with offset 10 succeeds and offset 11 fails.
long ZCALLBACK MemorySeek(voidpf, voidpf handle, ZPOS64_T offset, int origin) {
  auto* stream = static_cast<CZipReader::MemoryStream*>(handle);
  ZPOS64_T base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = stream->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = stream->size; break;
    default: return -1;
  }
  if (offset > stream->size - base) return -1;
  stream->position = base + offset;
  return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf) { return 0; }

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

// The upper 16 bits hold the date (years since 1980 in 7 bits, month 1 to 12, day) and the lower
// 16 the time (hours, minutes, two-second units). For example, a year field of 45 becomes tm_year
// 125, and a seconds field of 5 becomes 10 seconds. With tm_isdst at -1, mktime decides daylight
// saving and reads the value as local time.
std::time_t DosDateToTime(uint32_t dosDate) {
  std::tm parts{};
  parts.tm_year = static_cast<int>((dosDate >> 25) & 0x7f) + 80;
  parts.tm_mon = static_cast<int>((dosDate >> 21) & 0x0f) - 1;
  parts.tm_mday = static_cast<int>((dosDate >> 16) & 0x1f);
  parts.tm_hour = static_cast<int>((dosDate >> 11) & 0x1f);
  parts.tm_min = static_cast<int>((dosDate >> 5) & 0x3f);
  parts.tm_sec = static_cast<int>(dosDate & 0x1f) * 2;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// mktime signals failure with -1, and then the stamp is left alone. Both last access and last
// write are set, while creation time is kept.
void RestoreTimeStamp(const std::wstring& path, uint32_t dosDate) {
  const std::time_t when = DosDateToTime(dosDate);
  if (when == static_cast<std::time_t>(-1)) return;
  HANDLE file =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const FILETIME time = win32::FileTimeFromUnix(when, 0);
  SetFileTime(file, nullptr, &time, &time);
  CloseHandle(file);
}

}  // namespace

CZipReader::~CZipReader() { Close(); }

// Accepts only a buffer that is exactly one end record: 22 bytes plus the little-endian comment
// length in bytes 20 and 21. For example, a 25-byte buffer whose comment length is 3 matches. Any
// data before the record fails, since the signature must sit at offset 0.
bool CZipReader::IsEmptyArchive(const unsigned char* data, size_t size) {
  // End of central directory: signature, disk numbers, entry counts, directory size and
  // offset all zero, then the comment length and the comment.
  static const unsigned char kEmpty[20] = {'P', 'K', 5, 6};
  if (size < 22 || std::memcmp(data, kEmpty, 20) != 0) return false;
  return 22u + (data[20] | (data[21] << 8)) == size;
}

bool CZipReader::OpenFile(const std::wstring& path) {
  Close();
  // minizip opens the file by its native name.
  m_zip = unzOpen64(win32::ToNativePath(path).c_str());
  if (m_zip != nullptr) return true;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return false;
  // Large enough for an end record with the longest possible comment. A longer file is read only
  // partly, and then fails the length test.
  unsigned char head[22 + 0xffff];
  const size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  m_empty = IsEmptyArchive(head, got);
  return m_empty;
}

bool CZipReader::OpenMemory(const void* data, size_t size) {
  Close();
  if (data == nullptr) return false;
  m_memory = new MemoryStream{static_cast<const unsigned char*>(data), size, 0};
  zlib_filefunc64_def functions{};
  functions.zopen64_file = MemoryOpen;
  functions.zread_file = MemoryRead;
  functions.zwrite_file = MemoryWrite;
  functions.ztell64_file = MemoryTell;
  functions.zseek64_file = MemorySeek;
  functions.zclose_file = MemoryClose;
  functions.zerror_file = MemoryError;
  functions.opaque = m_memory;
  m_zip = unzOpen2_64("memory", &functions);
  if (m_zip != nullptr) return true;
  // Close frees the stream struct and clears m_empty, so the empty test below reads the caller's
  // buffer directly and sets m_empty afterwards.
  Close();
  m_empty = IsEmptyArchive(static_cast<const unsigned char*>(data), size);
  return m_empty;
}

void CZipReader::Close() {
  if (m_zip != nullptr) unzClose(m_zip);
  m_zip = nullptr;
  m_current = -1;
  m_empty = false;
  // Freed only after unzClose, because minizip's close still calls back into the stream.
  delete m_memory;
  m_memory = nullptr;
}

bool CZipReader::GetEntryCount(long& count) {
  if (m_empty) {
    count = 0;
    return true;
  }
  unz_global_info64 global{};
  if (m_zip == nullptr || unzGetGlobalInfo64(m_zip, &global) != UNZ_OK) return false;
  count = static_cast<long>(global.number_entry);
  return true;
}

bool CZipReader::GoToEntry(long index) {
  if (m_zip == nullptr || index < 0) return false;
  // m_current of -1 means the position is unknown, so the walk restarts from the first entry; the
  // same happens for any index below the current one.
  if (m_current < 0 || index < m_current) {
    if (unzGoToFirstFile(m_zip) != UNZ_OK) return false;
    m_current = 0;
  }
  while (m_current < index) {
    if (unzGoToNextFile(m_zip) != UNZ_OK) {
      // Stepping past the last entry leaves minizip's position undefined for this walk, so it is
      // marked unknown.
      m_current = -1;
      return false;
    }
    ++m_current;
  }
  return true;
}

bool CZipReader::GetEntryInfo(long index, CZipEntryInfo& info) {
  if (!GoToEntry(index)) return false;
  unz_file_info64 raw{};
  // The first call only learns the name length; the second fills a buffer sized from it, with one
  // byte spare for the terminator.
  if (unzGetCurrentFileInfo64(m_zip, &raw, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  std::vector<char> name(raw.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo64(m_zip, &raw, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
      UNZ_OK)
    return false;
  info.name.assign(name.data(), raw.size_filename);
  // The upper byte of the version-made-by field is the host system, and mode bits are read only
  // when that host is Unix.
  const unsigned madeOn = static_cast<unsigned>(raw.version >> 8) & 0xff;
  // On archives made on Unix the upper half of the external attributes is the file's mode
  // (0170000 the type, 0120000 a link, 0100 runnable by its owner).
  const unsigned mode = static_cast<unsigned>(raw.external_fa >> 16);
  info.isLink = madeOn == kMadeOnUnix && (mode & 0170000u) == 0120000u;
  info.isExecutable = madeOn == kMadeOnUnix && (mode & 0100u) != 0;
  info.isFolder = !info.name.empty() && (info.name.back() == '/' || info.name.back() == '\\');
  info.dosDate = static_cast<uint32_t>(raw.dosDate);
  info.size = raw.uncompressed_size;
  info.crc = static_cast<uint32_t>(raw.crc);
  return true;
}

// Rejects names that are empty or absolute, that contain a colon or a NUL, or that have any
// component exactly equal to "..". For example, "a/../b" fails at its second component, while
// "a..b" and "a//b" pass.
bool CZipReader::IsConfinedName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  // A colon is a drive letter ("C:x") or a stream name on Windows; neither belongs in a package.
  if (name.find(':') != std::string::npos || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find_first_of("/\\", start);
    const size_t stop = end == std::string::npos ? name.size() : end;
    if (name.compare(start, stop - start, "..") == 0) return false;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

bool CZipReader::ExtractEntry(long index, const std::wstring& target) {
  CZipEntryInfo info;
  if (!GetEntryInfo(index, info) || info.isLink) return false;
  // The target path comes from the caller, not from the entry name, so the caller is what keeps
  // the output inside the destination folder.
  if (info.isFolder) return CreateDirectoryTree(target);
  const std::wstring parent = GetDirOfPath(target);
  if (!parent.empty()) CreateDirectoryTree(parent);

  if (unzOpenCurrentFile(m_zip) != UNZ_OK) return false;
  FILE* out = _wfopen(target.c_str(), L"wb");
  bool ok = out != nullptr;
  std::vector<char> block(kCopyBlock);
  uint64_t written = 0;
  // The running CRC starts from zlib's initial value and is updated over exactly the bytes
  // written.
  uLong crc = crc32(0L, Z_NULL, 0);
  while (ok) {
    const int got = unzReadCurrentFile(m_zip, block.data(), static_cast<unsigned>(block.size()));
    if (got < 0) {
      ok = false;
    } else if (got == 0) {
      break;
    } else if (std::fwrite(block.data(), 1, static_cast<size_t>(got), out) != static_cast<size_t>(got)) {
      ok = false;
    } else {
      written += static_cast<uint64_t>(got);
      crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(got));
    }
  }
  // The reader compares the CRC only for content that reached its declared length, and
  // stops quietly when compressed data ends early: both are checked here.
  if (unzCloseCurrentFile(m_zip) != UNZ_OK) ok = false;
  if (written != info.size || static_cast<uint32_t>(crc) != info.crc) ok = false;
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  if (!ok) {
    // A partly written or mismatched file is removed, so a failed extraction leaves no output
    // behind.
    if (out != nullptr) DeleteFileW(target.c_str());
    return false;
  }
  // Owner-executable entries get 0755 and all others 0644, before the timestamp is restored.
  win32::SetPermissionBits(target.c_str(), info.isExecutable ? 0755 : 0644);
  RestoreTimeStamp(target, info.dosDate);
  return true;
}
