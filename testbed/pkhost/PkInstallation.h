// Lay-outs of the stock comparison's end-to-end runs (the end-to-end test, the quote-push
// benchmark): the PK sample's server data without its replayed ticks, and an installation from
// the build with the sample's market-data settings, every tick pushed at once.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pkhost {

// testbed/data/pk of `sourceDir` copied into `folder`, without quotes/ticks.jsonl: only the ticks
// a run posts or injects move a price.
inline void CopyPkSampleWithoutTicks(const std::filesystem::path& sourceDir, const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::copy(sourceDir / "testbed/data/pk", folder, fs::copy_options::recursive);
  fs::remove(folder / "quotes/ticks.jsonl");
}

// The libraries, skin and settings of `binDir` (not its programs or browser engine) in `install`,
// with config/datahub from the PK sample of `sourceDir` and push_interval_ms 0. False, with the
// reason in `error`, when the sample's settings have no push_interval_ms=300 to change.
inline bool LayOutPkInstallation(const std::filesystem::path& binDir, const std::filesystem::path& sourceDir,
                                 const std::filesystem::path& install, std::string& error) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(binDir)) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".dll" || ext == ".so")) fs::copy_file(entry.path(), install / name);
    else if (name == "config" || name == "tradeConfig" || name == "Qss" || name == "res")
      fs::copy(entry.path(), install / name, fs::copy_options::recursive);
  }
  const fs::path sample = sourceDir / "testbed/data/pk/config/datahub";
  fs::create_directories(install / "config/datahub");
  fs::copy_file(sample / "stocks.json", install / "config/datahub/stocks.json", fs::copy_options::overwrite_existing);
  std::ifstream in(sample / "datahub.ini", std::ios::binary);
  std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t interval = settings.find("push_interval_ms=300");
  if (interval == std::string::npos) {
    error = "the PK sample's datahub.ini has no push_interval_ms=300";
    return false;
  }
  settings.replace(interval, 20, "push_interval_ms=0");
  std::ofstream out(install / "config/datahub/datahub.ini", std::ios::binary | std::ios::trunc);
  out << settings;
  if (!out.flush()) error = "config/datahub/datahub.ini could not be written";
  return static_cast<bool>(out);
}

}  // namespace pkhost
