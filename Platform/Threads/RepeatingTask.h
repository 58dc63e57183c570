#pragma once

#include <chrono>
#include <functional>
#include <memory>

// Runs a callback on a thread of its own every `interval`, first one interval after
// creation, until the callback returns false or the object is destroyed. Destroying it
// from inside its own callback is allowed (the thread then ends by itself).
//
// Thread-safety: construct and destroy from any thread; the callback runs on the task's
// thread only, never twice at once.
class RepeatingTask
{
public:
    RepeatingTask(std::chrono::milliseconds interval, std::function<bool()> callback);
    ~RepeatingTask();
    RepeatingTask(const RepeatingTask &) = delete;
    RepeatingTask &operator=(const RepeatingTask &) = delete;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
