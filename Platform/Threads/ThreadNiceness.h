#pragma once

// The CPU priority of background threads, below the interface's: on a busy machine the
// scheduler then gives the main thread its frames first and the workers what is left.
namespace ThreadNiceness {

// Lowers the calling thread's CPU priority to `niceness` (0 keeps the process's, higher is
// lower). For threads that work in the background for good: without privilege a thread
// can't raise its priority again.
void lowerTo(int niceness);

// The calling thread's niceness.
int current();

} // namespace ThreadNiceness
