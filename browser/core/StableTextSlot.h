// A ring slot whose text a host reads after the post that named it: the slot's buffer must not
// be freed under a host that has not read it yet.
#pragma once

#include <string>

namespace kwcore {

// Puts `text` into `slot`, keeping the slot's buffer where it is when the text fits; a longer
// text gets a larger buffer, and the old one is kept (holding its old text) for the process's
// life. Any thread; a slot itself is guarded by its ring.
void StoreInStableSlot(std::wstring& slot, const std::wstring& text);

}  // namespace kwcore
