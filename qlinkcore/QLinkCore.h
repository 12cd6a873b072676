// The plain exported functions of QLinkCore. Hosts bind them by their undecorated names at
// run time; the names and signatures are the whole interface. Each runs on the host's UI
// thread, lets no exception out, and keeps no state of its own.
#pragma once

#include <QtGlobal>

#if defined(QLINKCORE_LIBRARY)
#define QLINKCORE_EXPORT Q_DECL_EXPORT
#else
#define QLINKCORE_EXPORT Q_DECL_IMPORT
#endif

extern "C" {

// Whether a requester is registered under the id.
QLINKCORE_EXPORT bool isExistRequest(unsigned int requestId);

// Delivers an answer (code, value) to the requester registered under the id and returns its
// receiveData result; false when nobody is registered.
QLINKCORE_EXPORT bool sendData(unsigned int requestId, unsigned int code, int value);

// Broadcasts a message with one value to every receiver registered for the type; a
// broadcast the bus refuses is dropped.
QLINKCORE_EXPORT void broadcastMsg(int type, int value);
}
