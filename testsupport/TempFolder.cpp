/*
 * Makes private temporary folders with mkdtemp, and removes trees after first granting the owner
 * full rights on each entry, so read-only leftovers cannot block removal.
 */
#include "testsupport/TempFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "testsupport/Files.h"

namespace testsupport {

std::string NewTempFolder(const std::string& prefix, const std::string& under) {
  const char* base = std::getenv("TMPDIR");
  std::error_code ec;
  // An explicit `under` wins, then a non-empty TMPDIR, then the system's temp folder.
  const std::string root = !under.empty()  ? under
                           : base && *base ? std::string(base)
                                           : fs::temp_directory_path(ec).string();
  std::string pattern = root + "/" + prefix + "-XXXXXX";
  // mkdtemp overwrites the six X's in place, so the pattern goes into a writable, NUL-terminated
  // buffer: "/tmp/suite-test-XXXXXX" becomes a name like "/tmp/suite-test-a1B2c3".
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

CTempFolder::CTempFolder(const std::string& prefix, const std::string& under) : m_native(NewTempFolder(prefix, under)) {
  if (m_native.empty()) throw std::runtime_error("cannot make a temporary folder for " + prefix);
  m_path = m_native;
}

CTempFolder::~CTempFolder() { RemoveTree(m_path); }

void CTempFolder::Write(const std::string& relative, const std::string& bytes) const {
  if (!WriteFile(Native(relative), bytes)) throw std::runtime_error("cannot write " + Native(relative));
}

std::string CTempFolder::Read(const std::string& relative) const { return ReadFile(Native(relative)); }

bool CTempFolder::Exists(const std::string& relative) const {
  std::error_code ec;
  return fs::exists(Native(relative), ec);
}

void RemoveTree(const fs::path& path) {
  std::error_code ec;
  if (path.empty()) return;
  // A folder without write or search permission keeps its entries: give them back first.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  // Each folder gets its rights at its own position, before increment enters it, so a folder
  // without search permission is opened only after it has been fixed.
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    // Symlinks are passed over, as fs::permissions would follow them and change their targets.
    if (!it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path, ec);
}

}  // namespace testsupport
