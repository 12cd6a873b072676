// The sample installation (testbed/sample) for tests: its version folders 1, 2 and 3 and the
// packages between them, laid out once per build by testbed/sample/sample-layout into
// build/tests/sample-layout/ (the CTest fixtures sample_layout and sample_layout_shells lay it
// out before the tests that use it; a test program run alone checks it is current first);
// private copies of a version as installations and of the packages for a test's server; and
// what the sample client records in "client-events.log" beside itself ("started <pid>",
// "window <pid>", "message <pid> ...", "refused <pid>").
//
//   const CSampleLayout& layout = CSampleLayout::Get();
//   ASSERT_TRUE(layout.Ready());
//   CopySampleVersion(1, m_temp / "inst", server.Url("/packs"));   // an installation at version 1
//   CopySamplePacks(m_temp / "served" / "packs");                   // what the server serves
//
// The shared layout is only read: tests change their copies, never it. A test program that uses
// the layout depends on ferrowin, sample_client, sample_kit and mkpackages being built (the
// shells' layout on the shells and their libraries too).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/TempFolder.h"

namespace testsupport {

// The sample client program as built (copied into installations under the clients' names).
std::string SampleClientPath();

// The clients of a layout: the sample client, or the real shells with their libraries.
enum class SampleClients { kSampleClient, kShells };

class CSampleLayout {
 public:
  // Checked (and laid out when the build changed) on the first call of each kind.
  static const CSampleLayout& Get(SampleClients clients = SampleClients::kSampleClient);
  bool Ready() const { return m_ready; }
  fs::path Version(int n) const { return m_dir / "versions" / std::to_string(n); }
  fs::path Packs() const { return m_dir / "server" / "packs"; }
  // The package names of the list in order: full, base of version 1, patches to 2 and 3.
  std::vector<std::string> PackageNames() const;

 private:
  explicit CSampleLayout(SampleClients clients);
  SampleClients m_clients;
  fs::path m_dir;
  bool m_ready = false;

  friend class CSampleLayoutReading;
};

// A copy of a version of the sample installation in `folder` (which must not exist), whose
// packages come from `packageUrl` (InternalDownloadURL.ini).
void CopySampleVersion(int version, const fs::path& folder, const std::string& packageUrl,
                       SampleClients clients = SampleClients::kSampleClient);
// A copy of the sample's packages and lists in `packs` (which must not exist), for a test's
// server to serve; the test may replace or change any of them.
void CopySamplePacks(const fs::path& packs, SampleClients clients = SampleClients::kSampleClient);

// The sample client's record in `folder`, empty when there is none.
std::string ClientEvents(const fs::path& folder);
// The pids of the "<event> <pid>" lines, in order.
std::vector<pid_t> ClientPids(const fs::path& folder, const std::string& event = "started");
// Ends every process whose program lies in `folder`, so none outlives its test.
void EndProgramsIn(const fs::path& folder);

}  // namespace testsupport
