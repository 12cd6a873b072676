// mkpackages: from version folders (oldest first, newest last) builds what the package server
// serves for the newest version:
//   full_<id>.zip         the newest version whole (the first package of the list);
//   <base of oldest>.zip  the oldest version whole, so that the chain can start from it;
//   <base of v(k)>.zip    the patch package that turns version k-1 into version k: new files
//                         whole, changed files as VCDIFF "<name>.delta" entries;
//   servicepacksNum.xml   the package list (sizes and MD5s of the archives);
//   force_servicepack.xml with --force: the forced list naming the full package.
// A package is named after the base package id ("p" + MD5 of the first 63 bytes of
// update.ini) of the installation it produces, so an installation takes every package
// after the one named after its own base.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern "C" {
#include "xdelta3.h"
}

#include "CVersionTree.h"
#include "CZipWriter.h"

namespace fs = std::filesystem;

namespace {

// Empty strings mean "not given"; main fills them from the newest version's configuration.
struct Options {
  fs::path outDir;
  std::vector<fs::path> versions;
  std::string buildOption, versionId, id, subId, percent, force;
};

struct Package {
  std::string name;
  fs::path archive;
};

void Usage() {
  std::cerr << "usage: mkpackages [--build-option TEXT] [--version-id TEXT] [--id N] [--sub-id N]\n"
               "                  [--percent N] [--force N] OUT_DIR VERSION_DIR... (oldest first)\n";
}

// Options that take a value consume the next argument, and an unknown "--" option fails. "--id 7
// out v1 v2" gives id "7", output folder "out" and versions v1 and v2.
bool ParseArguments(int argc, char** argv, Options& options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* value = nullptr;
    if (arg == "--build-option") value = &options.buildOption;
    else if (arg == "--version-id") value = &options.versionId;
    else if (arg == "--id") value = &options.id;
    else if (arg == "--sub-id") value = &options.subId;
    else if (arg == "--percent") value = &options.percent;
    else if (arg == "--force") value = &options.force;
    else if (arg.rfind("--", 0) == 0) return false;
    else positional.push_back(arg);
    if (value != nullptr) {
      if (++i >= argc) return false;
      *value = argv[i];
    }
  }
  // Needs the output folder and at least one version.
  if (positional.size() < 2) return false;
  options.outDir = positional.front();
  options.versions.assign(positional.begin() + 1, positional.end());
  return true;
}

// VCDIFF of `target` against `source` with Adler-32 window checksums and LZMA secondary
// compression, the form the command-line tool makes by default.
bool EncodeDelta(const std::string& target, const std::string& source, std::string& delta) {
  const auto* in = reinterpret_cast<const uint8_t*>(target.data());
  const auto* src = reinterpret_cast<const uint8_t*>(source.data());
  // The first buffer is 1.5 times the target plus 64 KiB, so a 100000-byte target starts at 215536
  // bytes. ENOSPC doubles it and tries again.
  for (size_t capacity = target.size() + target.size() / 2 + 65536;; capacity *= 2) {
    std::vector<uint8_t> out(capacity);
    usize_t size = 0;
    // An empty source is passed as null, and the delta then encodes the target alone.
    const int rc = xd3_encode_memory(in, static_cast<usize_t>(target.size()), source.empty() ? nullptr : src,
                                     static_cast<usize_t>(source.size()), out.data(), &size,
                                     static_cast<usize_t>(out.size()), XD3_ADLER32 | XD3_SEC_LZMA);
    if (rc == 0) {
      delta.assign(reinterpret_cast<const char*>(out.data()), size);
      return true;
    }
    if (rc != ENOSPC) {
      std::cerr << "mkpackages: encoding failed: " << (xd3_strerror(rc) ? xd3_strerror(rc) : "?") << "\n";
      return false;
    }
  }
}

bool WriteFullPackage(const CVersionTree& tree, const fs::path& archive) {
  CZipWriter zip;
  if (!zip.Create(archive.string())) return false;
  // Folders go first and files follow in sorted path order, so empty folders also survive
  // unpacking.
  for (const std::string& folder : tree.Folders())
    if (!zip.AddFolder(folder)) return false;
  for (const auto& [rel, file] : tree.Files())
    if (!zip.AddFile(rel, ReadWholeFile(file.path), file.mode, file.mtime)) return false;
  return zip.Close();
}

bool WritePatchPackage(const CVersionTree& older, const CVersionTree& newer, const fs::path& archive) {
  // Packages can only add and replace files: a file that a version drops stays installed.
  for (const auto& entry : older.Files())
    if (newer.Files().count(entry.first) == 0)
      std::cerr << "mkpackages: warning: " << entry.first << " is gone from " << newer.Root().string()
                << " but stays in installations that update to it\n";
  CZipWriter zip;
  if (!zip.Create(archive.string())) return false;
  // Only folders new in the newer version are added.
  for (const std::string& folder : newer.Folders())
    if (older.Folders().count(folder) == 0 && !zip.AddFolder(folder)) return false;
  for (const auto& [rel, file] : newer.Files()) {
    const std::string data = ReadWholeFile(file.path);
    const auto previous = older.Files().find(rel);
    if (previous == older.Files().end()) {
      if (!zip.AddFile(rel, data, file.mode, file.mtime)) return false;
      continue;
    }
    const std::string oldData = ReadWholeFile(previous->second.path);
    // Unchanged files are left out, so the patch holds only new and changed files.
    if (oldData == data) continue;
    std::string delta;
    // The delta is stored under "<name>.delta" with mode 0644; Load rejects version files with
    // that ending, so the name cannot clash.
    if (!EncodeDelta(data, oldData, delta) || !zip.AddFile(rel + ".delta", delta, 0644, file.mtime)) return false;
  }
  return zip.Close();
}

// Escapes &, <, > and "; for example, name "md5" with value a&b gives ` md5="a&amp;b"`.
std::string XmlAttribute(const std::string& name, const std::string& value) {
  std::string escaped;
  for (char c : value) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return " " + name + "=\"" + escaped + "\"";
}

bool WriteList(const Options& options, const std::vector<Package>& packages, const fs::path& path,
               const std::string& force) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ServicePacksNum";
  xml += XmlAttribute("build_option", options.buildOption);
  xml += XmlAttribute("VERSION_ID", options.versionId);
  xml += XmlAttribute("LIVEUPDATE_ID", options.id);
  xml += XmlAttribute("LIVEUPDATE_SUB_ID", options.subId);
  // The percent attribute is written only when it was given.
  if (!options.percent.empty()) xml += XmlAttribute("LIVEUPDATE_PERCENTCONTROL", options.percent);
  xml += ">\n";
  for (const Package& package : packages) {
    // Size and MD5 are those of the archive bytes as written to disk.
    const std::string data = ReadWholeFile(package.archive);
    xml += "  <" + package.name + XmlAttribute("size", std::to_string(data.size())) + XmlAttribute("md5", Md5Hex(data));
    // The force attribute appears only in the forced list, where main passes a non-empty value.
    if (!force.empty()) xml += XmlAttribute("force", force);
    xml += "/>\n";
  }
  xml += "</ServicePacksNum>\n";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << xml;
  // The result reports whether the stream is still good after the flush; a file that cannot be
  // opened gives false.
  return static_cast<bool>(out.flush());
}

// Every failure after argument parsing ends with exit code 1; bad arguments end with 2.
int Fail(const std::string& message) {
  std::cerr << "mkpackages: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    Usage();
    return 2;
  }
  std::vector<CVersionTree> trees(options.versions.size());
  for (size_t i = 0; i < trees.size(); ++i) {
    std::string error;
    if (!trees[i].Load(options.versions[i], error)) return Fail(error);
  }
  const CVersionTree& newest = trees.back();
  // Fallback order: command line, then the newest configuration, then (for the version id) the
  // newest folder's name, and "0" for the sub id.
  if (options.buildOption.empty()) options.buildOption = newest.ConfigValue("LIVEUPDATE_VERSION");
  if (options.versionId.empty()) options.versionId = newest.ConfigValue("LIVEUPDATE_PRODUCT_VERSION");
  if (options.versionId.empty()) options.versionId = fs::path(options.versions.back()).filename().string();
  if (options.id.empty()) options.id = newest.ConfigValue("LIVEUPDATE_ID");
  if (options.subId.empty()) options.subId = newest.ConfigValue("LIVEUPDATE_SUB_ID");
  if (options.subId.empty()) options.subId = "0";
  // atoll reads text that is not a number as 0, so a missing or non-numeric id fails here.
  if (std::atoll(options.id.c_str()) <= 0)
    return Fail("the newest version needs a LIVEUPDATE_ID above 0 (config/liveupdatecfg.ini or --id)");

  std::error_code ec;
  // A failure to create the folder is ignored here and shows up as the first write failure.
  fs::create_directories(options.outDir, ec);
  std::vector<Package> packages;
  packages.push_back({"full_" + options.id, options.outDir / ("full_" + options.id + ".zip")});
  if (!WriteFullPackage(newest, packages.back().archive))
    return Fail("cannot write " + packages.back().archive.string());

  // With a single version, only the full package and the list are written.
  if (trees.size() >= 2) {
    std::vector<std::string> bases;
    for (size_t i = 0; i < trees.size(); ++i) {
      const std::string base = trees[i].BasePackageId();
      if (base.empty()) return Fail("version without a non-empty update.ini: " + options.versions[i].string());
      for (const std::string& seen : bases)
        if (seen == base) return Fail("two versions share the same update.ini: " + options.versions[i].string());
      bases.push_back(base);
    }
    // The oldest version is packaged whole under its own base so that the chain has a start.
    packages.push_back({bases[0], options.outDir / (bases[0] + ".zip")});
    if (!WriteFullPackage(trees[0], packages.back().archive))
      return Fail("cannot write " + packages.back().archive.string());
    for (size_t k = 1; k < trees.size(); ++k) {
      // Patch k is named after version k's base and turns version k-1 into version k.
      packages.push_back({bases[k], options.outDir / (bases[k] + ".zip")});
      if (!WritePatchPackage(trees[k - 1], trees[k], packages.back().archive))
        return Fail("cannot write " + packages.back().archive.string());
    }
  }

  if (!WriteList(options, packages, options.outDir / "servicepacksNum.xml", std::string()))
    return Fail("cannot write servicepacksNum.xml");
  // The forced list names only the full package.
  if (!options.force.empty() &&
      !WriteList(options, {packages.front()}, options.outDir / "force_servicepack.xml", options.force))
    return Fail("cannot write force_servicepack.xml");
  // Prints the archive names in list order: full package, oldest base, then patches.
  for (const Package& package : packages) std::cout << package.name << ".zip\n";
  return 0;
}
