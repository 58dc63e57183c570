#pragma once

#include <functional>

// Hops to the main thread: the thread of the application object, whose event loop runs
// the user interface. An application object must exist.
namespace MainThread {

// Whether the calling thread is the main thread.
bool isCurrent();

// Queues `block` to run on the main thread's event loop and returns at once, even when
// called on the main thread. Blocks posted from one thread run in the order posted. An
// exception escaping the block is logged.
void post(std::function<void()> block);

// Runs `block` on the main thread and waits for it: inline when already there, else
// through the event loop. Rethrows the block's exception. Never call it while the main
// thread waits for the calling thread.
void sync(const std::function<void()> &block);

} // namespace MainThread
