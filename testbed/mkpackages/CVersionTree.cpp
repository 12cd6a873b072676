/*
 * Loads one version folder for packaging. Load walks the folder recursively and records each
 * folder and each file under its "/"-separated relative path, with permission bits and
 * modification time. It refuses links and files named *.delta, then reads the LIVEUPDATE_CFG
 * section of the configuration with upper-cased keys. ConfigValue upper-cases its key in the same
 * way, and BasePackageId hashes the start of update.ini with Md5Hex.
 */
#include "CVersionTree.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // A line of nothing but whitespace trims to empty.
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Reads section LIVEUPDATE_CFG of an INI file; names compared without case, as Windows does.
std::map<std::string, std::string> ReadLiveUpdateSection(const fs::path& ini) {
  std::map<std::string, std::string> values;
  std::ifstream in(ini, std::ios::binary);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    line = Trim(line);
    // Only lines starting with ";" are comments; a ";" later in a line stays part of the value.
    if (line.empty() || line[0] == ';') continue;
    if (line.front() == '[') {
      // Without a "]", find gives npos, and the substring runs to the end of the line.
      inSection = Upper(Trim(line.substr(1, line.find(']') - 1))) == "LIVEUPDATE_CFG";
      continue;
    }
    const size_t eq = line.find('=');
    if (inSection && eq != std::string::npos)
      values.emplace(Upper(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
  }
  return values;
}

}  // namespace

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each digest byte becomes two lowercase hex digits, high nibble first, so 0xA3 gives "a3".
std::string Md5Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, EVP_md5(), nullptr);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

bool CVersionTree::Load(const fs::path& root, std::string& error) {
  // The root is recorded even when loading fails.
  m_root = root;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = "not a folder: " + root.string();
    return false;
  }
  // The error code stops the walk on a read error instead of throwing; it is reported after the
  // loop.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_symlink()) {
      error = "links are not packaged: " + rel;
      return false;
    }
    if (it->is_directory()) {
      m_folders.insert(rel);
      continue;
    }
    // The updater takes any entry ending in ".delta" for a patch.
    if (rel.size() >= 6 && rel.compare(rel.size() - 6, 6, ".delta") == 0) {
      error = "a version may not hold a file named *.delta: " + rel;
      return false;
    }
    struct stat info {};
    stat(it->path().c_str(), &info);
    // Only the permission bits are kept, for example 0755 from a regular file with mode 0100755.
    m_files[rel] = CTreeFile{it->path(), static_cast<unsigned>(info.st_mode & 0777), info.st_mtime};
  }
  if (ec) {
    error = "cannot read " + root.string() + ": " + ec.message();
    return false;
  }
  // A missing configuration file leaves the map empty, and every ConfigValue is then empty.
  m_config = ReadLiveUpdateSection(root / "config" / "liveupdatecfg.ini");
  return true;
}

std::string CVersionTree::ConfigValue(const std::string& key) const {
  const auto it = m_config.find(Upper(key));
  return it == m_config.end() ? std::string() : it->second;
}

std::string CVersionTree::BasePackageId() const {
  // The key is the exact relative path, so only a file named update.ini at the root matches.
  const auto it = m_files.find("update.ini");
  if (it == m_files.end()) return std::string();
  // An update.ini shorter than 63 bytes is hashed whole.
  const std::string head = ReadWholeFile(it->second.path).substr(0, 63);
  return head.empty() ? std::string() : "p" + Md5Hex(head);
}
