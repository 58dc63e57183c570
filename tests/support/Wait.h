#pragma once

#include <chrono>
#include <functional>

namespace Wait {

// Runs the calling thread's event loop until `condition` holds or `timeout` passes;
// returns the condition's last answer. For results queued to the main thread.
bool until(const std::function<bool()> &condition,
           std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace Wait
