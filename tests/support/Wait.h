#pragma once

#include <chrono>
#include <functional>

namespace Wait {

// Runs the calling thread's event loop until `condition` holds or `timeout` passes;
// returns the condition's last answer. For results queued to the main thread.
bool until(const std::function<bool()> &condition,
           std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Waits until another thread of this process sleeps in the kernel for the mutex whose
// native handle is `lock` (a std::mutex or std::recursive_mutex held by the caller): proof
// that the thread reached the lock, where a pause would only make it likely.
bool untilBlockedOn(const void *lock, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace Wait
