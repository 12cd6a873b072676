// One version folder as mkpackages sees it: every file by its relative path ("/"-separated),
// every folder, and the values of config/liveupdatecfg.ini that the package list carries.
#pragma once

#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>

struct CTreeFile {
  std::filesystem::path path;
  unsigned mode = 0644;
  std::time_t mtime = 0;
};

class CVersionTree {
 public:
  // False with a message in `error` when the folder cannot be read.
  bool Load(const std::filesystem::path& root, std::string& error);

  const std::filesystem::path& Root() const { return m_root; }
  const std::map<std::string, CTreeFile>& Files() const { return m_files; }
  const std::set<std::string>& Folders() const { return m_folders; }
  // A key of section LIVEUPDATE_CFG in config/liveupdatecfg.ini, empty when absent.
  std::string ConfigValue(const std::string& key) const;
  // "p" followed by the MD5 of the first 63 bytes of update.ini; empty without one.
  std::string BasePackageId() const;

 private:
  std::filesystem::path m_root;
  std::map<std::string, CTreeFile> m_files;
  std::set<std::string> m_folders;
  std::map<std::string, std::string> m_config;
};

std::string ReadWholeFile(const std::filesystem::path& path);
std::string Md5Hex(const std::string& data);
