// The updater's one driver of the xdelta3 library: decodes a VCDIFF delta against the
// previous version of a file (or encodes one) block by block through the library's stream
// interface, so neither the delta nor the source is ever held whole in memory.
#pragma once

#include <cstdio>

// Smallest block the driver works with; smaller buffer sizes are raised to it.
constexpr unsigned int kVcdiffMinBlock = 16384;

// mode 0 decodes (input = delta, output = new version); any other mode encodes (input =
// new version, output = delta). The streams stay open and belong to the caller; source may
// be null. 0 means the whole input was processed and every output byte is in the output
// stream (flushed); anything else is the failing file operation's errno, the library's
// (negative) error code, or -1 for an incomplete write or an empty delta.
int RunVcdiffStream(int mode, FILE* input, FILE* source, FILE* output, unsigned int bufferSize);
