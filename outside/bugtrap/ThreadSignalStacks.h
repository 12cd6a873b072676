// Signal stacks, so a thread whose own stack has overflowed can still run the crash handler
// (ThreadSignalStacks.cpp gives one to every thread the process starts).
#pragma once

// Gives the calling thread a signal stack unless it has one; the stack made, or null when it
// had one or none could be made. The caller frees it (munmap, kSignalStackBytes) or keeps it.
void* MakeThreadSignalStack();

constexpr unsigned long kSignalStackBytes = 256 * 1024;
