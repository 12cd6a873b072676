// The md5sum tool's digest of a file, to check our own digests against the standard tool.
//
//   EXPECT_EQ(GetFileMd5(path), testsupport::Md5sumOf(path));
#pragma once

#include <string>

namespace testsupport {

// The 32 lower-case hex digits md5sum prints for the file; empty when it could not say.
std::string Md5sumOf(const std::string& path);

}  // namespace testsupport
