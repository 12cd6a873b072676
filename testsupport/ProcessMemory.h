// The memory of the test's own process, for tests that a hostile input must not make it grow
// without bound: the resident size now and the highest it has been.
//
//   const long long before = testsupport::PeakResidentBytes();
//   feedTheHostileInput();
//   EXPECT_LT(testsupport::PeakResidentBytes() - before, 200LL << 20);
#pragma once

namespace testsupport {

// Bytes resident now (VmRSS) and at the process's peak (VmHWM); -1 when unknown.
long long ResidentBytes();
long long PeakResidentBytes();

}  // namespace testsupport
