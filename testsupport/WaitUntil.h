// Waiting on something another thread or process does: poll a condition until it holds or a
// deadline passes. Deadlines are generous, as a loaded machine may be slow to start processes.
#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

// true as soon as `condition` holds; false when it still does not after `limit`.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience,
               std::chrono::milliseconds poll = std::chrono::milliseconds(10));

}  // namespace testsupport
