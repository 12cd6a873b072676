/*
 * Writes a zip archive through minizip's handle. Create opens it, each Add writes one deflated
 * entry with a DOS time stamp and the Unix mode in the external attributes, and Close writes the
 * central directory and drops the handle. The destructor closes any archive still open.
 */
#include "CZipWriter.h"

#include <zip.h>
#include <zlib.h>

namespace {

// In the zip standard, an upper byte of 3 marks a Unix host, so unzippers read the mode from the
// external attributes; the lower byte 20 is version 2.0.
constexpr unsigned long kMadeOnUnix = (3u << 8) | 20u;

uLong DosDate(std::time_t when) {
  std::tm parts{};
  localtime_r(&when, &parts);
  // DOS dates count from 1980, so earlier times are stored as 1 January 1980, 00:00.
  if (parts.tm_year < 80) parts = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
  // Seconds are stored halved: 14:31:07 packs hour 14, minute 31 and 3 in the two-second field.
  return static_cast<uLong>(((parts.tm_year - 80) << 25) | ((parts.tm_mon + 1) << 21) | (parts.tm_mday << 16) |
                            (parts.tm_hour << 11) | (parts.tm_min << 5) | (parts.tm_sec / 2));
}

}  // namespace

CZipWriter::~CZipWriter() { Close(); }

bool CZipWriter::Create(const std::string& path) {
  m_zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  return m_zip != nullptr;
}

bool CZipWriter::AddFolder(const std::string& name) {
  // The trailing "/" marks a folder entry; 040755 is the directory type with mode 0755, stamped
  // with the current time.
  return Add(name + "/", std::string(), 040755, std::time(nullptr));
}

bool CZipWriter::AddFile(const std::string& name, const std::string& data, unsigned mode, std::time_t mtime) {
  // 0100000 adds the regular-file type to the permission bits.
  return Add(name, data, 0100000 | (mode & 0777), mtime);
}

bool CZipWriter::Add(const std::string& name, const std::string& data, unsigned mode, std::time_t mtime) {
  if (m_zip == nullptr) return false;
  zip_fileinfo info{};
  info.dosDate = DosDate(mtime);
  // Unix tools read the mode from the upper 16 bits of the external attributes.
  info.external_fa = static_cast<uLong>(mode) << 16;
  const int zip64 = data.size() >= 0xffffffffu ? 1 : 0;
  if (zipOpenNewFileInZip4_64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              kMadeOnUnix, 0, zip64) != ZIP_OK)
    return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < data.size()) {
    // Writes at most 1 MiB at a time because the minizip write call takes an unsigned length.
    const size_t chunk = std::min<size_t>(data.size() - done, 1u << 20);
    ok = zipWriteInFileInZip(m_zip, data.data() + done, static_cast<unsigned>(chunk)) == ZIP_OK;
    done += chunk;
  }
  // The entry is closed even after a failed write, and either failure gives false.
  return zipCloseFileInZip(m_zip) == ZIP_OK && ok;
}

bool CZipWriter::Close() {
  if (m_zip == nullptr) return true;
  const bool ok = zipClose(m_zip, nullptr) == ZIP_OK;
  // A second Close, such as the destructor's, returns true.
  m_zip = nullptr;
  return ok;
}
