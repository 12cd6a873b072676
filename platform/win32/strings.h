// Filled in as the suite needs it.
#pragma once

#include "platform/win32/types.h"
