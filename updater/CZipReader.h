// Reads package archives with minizip, from a file or from a buffer in memory (our own
// read-only I/O functions: the library ships none for memory), and extracts entries.
// Entry names are confined to the destination: absolute names, drive letters, ".."
// components and links are refused, so a package can never write outside its folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct CZipEntryInfo {
  std::string name;  // as stored in the archive
  bool isFolder = false;
  bool isLink = false;
  bool isExecutable = false;
  uint32_t dosDate = 0;
  uint64_t size = 0;  // declared uncompressed size
  uint32_t crc = 0;   // declared CRC-32 of the content
};

class CZipReader {
 public:
  CZipReader() = default;
  ~CZipReader();
  CZipReader(const CZipReader&) = delete;
  CZipReader& operator=(const CZipReader&) = delete;

  bool OpenFile(const std::wstring& path);
  // The buffer must outlive the reader.
  bool OpenMemory(const void* data, size_t size);
  void Close();

  // False when the archive's directory cannot be read.
  bool GetEntryCount(long& count);
  // Entries are numbered 0 to count - 1 in archive order.
  bool GetEntryInfo(long index, CZipEntryInfo& info);
  // Writes entry `index` to `target` (a Windows-style path), creating the folders on the
  // way, overwriting an existing file and restoring the entry's time stamp; a folder
  // entry creates the folder. False on any read or write error, for a link, and when the
  // content's length or CRC differs from the entry's header (the file is then removed).
  bool ExtractEntry(long index, const std::wstring& target);

  // Whether an entry name stays inside the folder it is extracted to.
  static bool IsConfinedName(const std::string& name);

  struct MemoryStream;

 private:
  bool GoToEntry(long index);
  // minizip cannot open an archive without entries (its directory record at offset 0).
  static bool IsEmptyArchive(const unsigned char* data, size_t size);

  bool m_empty = false;

  void* m_zip = nullptr;
  long m_current = -1;
  MemoryStream* m_memory = nullptr;
};
