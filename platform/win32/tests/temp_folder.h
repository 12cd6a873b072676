// The platform tests' temporary folder is the test kit's (Native, Wide, Write, Read).
#pragma once

#include "testsupport/TempFolder.h"

using testsupport::CTempFolder;
