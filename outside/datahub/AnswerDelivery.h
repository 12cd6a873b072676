// Hands one answer to its requester the way the Qt layer expects it: a
// CPackager<_NEEDDATA_SAFE> holding the body and the echo of the request is put into the
// environment's handle table, QLinkCore's sendData(requester id, command, handle) delivers
// it, and the handle is removed again. The answer is released whatever sendData answered (a
// requester that has gone answers false), so nothing stays behind in the table.
#pragma once

#include "platform/win32/com.h"

namespace datahub {

// On the GUI thread. False when the answer could not be handed over (no environment, no
// handle, no QLinkCore: logged) or the requester did not take it.
bool DeliverAnswer(unsigned int receiverId, int command, IUnknown* body, IUnknown* echo);

}  // namespace datahub
