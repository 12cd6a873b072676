/*
 * Reads a fixed version record from the ".win32_version" section of a 64-bit ELF file and serves
 * it through the Windows version-info calls. GetFileVersionInfoSizeW checks that a record can be
 * read and reports the size of a VersionBlock. GetFileVersionInfoW reads the record again and
 * copies the header and record into the caller's buffer. VerQueryValueW then returns a pointer
 * into that buffer for the root query. The file is opened and parsed anew on each call, and
 * nothing is kept between calls.
 */
#include "platform/win32/version.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/paths.h"

namespace {

// The block handed to callers: a small header, then the fixed record.
struct VersionBlock {
  // size is set to sizeof(VersionBlock) by GetFileVersionInfoW, and reserved stays 0.
  DWORD size;
  DWORD reserved;
  VS_FIXEDFILEINFO fixed;
};

template <class T>
bool ReadAt(std::ifstream& in, uint64_t offset, T& out) {
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(&out), sizeof(T));
  return static_cast<bool>(in);
}

// Finds the ".win32_version" section of a 64-bit ELF file and reads the fixed record.
// Returns false with the Windows error set when the file has none.
bool ReadFixedRecord(LPCWSTR fileName, VS_FIXEDFILEINFO& out) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  std::ifstream in(win32::ToNativePath(std::wstring_view(fileName)), std::ios::binary);
  if (!in) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  Elf64_Ehdr header;
  // The header must carry the ELF magic and the 64-bit class, use Elf64_Shdr-sized section
  // headers, and give a section-name table index within the section count.
  if (!ReadAt(in, 0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
      header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
      header.e_shstrndx >= header.e_shnum) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  Elf64_Shdr names;
  // This is the header of the section-name string table. The loop adds its sh_offset to each
  // section's sh_name.
  if (!ReadAt(in, header.e_shoff + uint64_t(header.e_shstrndx) * sizeof(Elf64_Shdr), names)) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return false;
  }
  static const char kSection[] = ".win32_version";
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Elf64_Shdr section;
    // An unreadable section header ends the search with ERROR_RESOURCE_TYPE_NOT_FOUND.
    if (!ReadAt(in, header.e_shoff + uint64_t(i) * sizeof(Elf64_Shdr), section)) break;
    // sizeof(kSection) includes the terminator, so a name that merely starts with
    // ".win32_version", such as ".win32_version_x", does not match.
    char name[sizeof(kSection)] = {};
    in.seekg(static_cast<std::streamoff>(names.sh_offset + section.sh_name));
    in.read(name, sizeof(name));
    if (!in || std::memcmp(name, kSection, sizeof(kSection)) != 0) {
      // A failed name read has its stream state cleared, so the next section header can still be
      // read.
      in.clear();
      continue;
    }
    // The first section with this name decides the result. If it is too small, unreadable or lacks
    // VS_FFI_SIGNATURE, the call fails with ERROR_RESOURCE_DATA_NOT_FOUND without looking further.
    if (section.sh_size < sizeof(VS_FIXEDFILEINFO) || !ReadAt(in, section.sh_offset, out) ||
        out.dwSignature != VS_FFI_SIGNATURE) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return false;
    }
    return true;
  }
  SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return false;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
  // *handle is zeroed even when the call fails.
  if (handle) *handle = 0;
  VS_FIXEDFILEINFO fixed;
  // On failure, 0 is returned with the error the reader set. The record read here is thrown away.
  if (!ReadFixedRecord(fileName, fixed)) return 0;
  return sizeof(VersionBlock);
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data) {
  // The buffer is checked before the file, so a buffer that is too short fails even for a file
  // without a record.
  if (!data || length < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  VersionBlock block{};
  if (!ReadFixedRecord(fileName, block.fixed)) return FALSE;
  block.size = sizeof(VersionBlock);
  // Only sizeof(VersionBlock) bytes are written, so any space beyond that is left as it was.
  std::memcpy(data, &block, sizeof(block));
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer) return FALSE;
  const auto* versionBlock = static_cast<const VersionBlock*>(block);
  // Only the root query "\" is answered, and only when the record's signature is VS_FFI_SIGNATURE.
  // Every other sub-block fails.
  if (std::wcscmp(subBlock, L"\\") != 0 || versionBlock->fixed.dwSignature != VS_FFI_SIGNATURE) return FALSE;
  *buffer = const_cast<VS_FIXEDFILEINFO*>(&versionBlock->fixed);
  if (length) *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}
