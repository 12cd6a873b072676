// The program's string table (what its resource script holds): a program registers its
// strings by id, and frames (their titles) and document templates (their document strings)
// read them.
#pragma once

#include "platform/mfc/mfc_string.h"

void AfxRegisterStringResource(UINT id, LPCWSTR text);
// FALSE (and `text` emptied) when no string has the id.
BOOL AfxLoadStringResource(UINT id, CString& text);
