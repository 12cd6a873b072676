/*
 * Defines the payload classes' out-of-line members; IBroadcastLParam just stores its value.
 */
#include "qshellkit/IBroadcastBase.h"

void IBroadcastBase::Func() {}

IBroadcastBase::~IBroadcastBase() = default;

IBroadcastLParam::IBroadcastLParam(const qint64& lParam) : m_lParam(lParam) {}

IBroadcastLParam::~IBroadcastLParam() = default;
