// The sample installation (testbed/sample) for tests: its version folders 1, 2 and 3 and the
// packages between them, laid out once per test program by testbed/sample/lay-out-sample;
// copies of a version as installations; and what the sample client records in
// "client-events.log" beside itself ("started <pid>", "window <pid>", "message <pid> ...",
// "refused <pid>").
//
// A test program that uses the layout depends on ferrowin, sample_client, sample_kit and
// mkpackages being built.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace testsupport {

// The sample client program as built (copied into installations under the clients' names).
std::string SampleClientPath();

// The clients of a layout: the sample client, or the real shells with their libraries (a
// test program that lays out the shells also depends on them being built).
enum class SampleClients { kSampleClient, kShells };

class CSampleLayout {
 public:
  // Laid out on the first call of each kind.
  static const CSampleLayout& Get(SampleClients clients = SampleClients::kSampleClient);
  bool Ready() const { return m_ready; }
  fs::path Version(int n) const { return m_dir.Path() / "versions" / std::to_string(n); }
  fs::path Packs() const { return m_dir.Path() / "server" / "packs"; }
  // The package names of the list in order: full, base of version 1, patches to 2 and 3.
  std::vector<std::string> PackageNames() const;

 private:
  explicit CSampleLayout(SampleClients clients);
  CTempFolder m_dir{"sample-layout"};
  bool m_ready = false;
};

// A copy of a version of the sample installation in `folder` (which must not exist), whose
// packages come from `packageUrl` (InternalDownloadURL.ini).
void CopySampleVersion(int version, const fs::path& folder, const std::string& packageUrl,
                       SampleClients clients = SampleClients::kSampleClient);

// The sample client's record in `folder`, empty when there is none.
std::string ClientEvents(const fs::path& folder);
// The pids of the "<event> <pid>" lines, in order.
std::vector<pid_t> ClientPids(const fs::path& folder, const std::string& event = "started");
// Ends every process whose program lies in `folder`, so none outlives its test.
void EndProgramsIn(const fs::path& folder);

}  // namespace testsupport
