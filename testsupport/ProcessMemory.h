// The memory of the test's own process, for tests that a hostile input must not make it grow
// without bound: the resident size now and the highest it has been.
//
//   const long long before = testsupport::PeakResidentBytes();
//   feedTheHostileInput();
//   EXPECT_LT(testsupport::PeakResidentBytes() - before, (200LL << 20) + testsupport::kSanitizerSlackBytes);
#pragma once

namespace testsupport {

// Bytes resident now (VmRSS) and at the process's peak (VmHWM); -1 when unknown.
long long ResidentBytes();
long long PeakResidentBytes();

// What the address sanitizer itself may keep resident beyond a test's bound: its quarantine of
// freed memory (256 MiB by default) and the shadow of what the test touched. Add it to a bound
// of growth; it is 0 in the normal build, where the bound holds as written.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kSanitizerSlackBytes = 320LL << 20;
#else
constexpr long long kSanitizerSlackBytes = 0;
#endif

}  // namespace testsupport
