#pragma once

#include <future>

// The media layer is never called on the main thread: a test calls it from another and
// waits for the answer.
template <typename Call> auto offMainThread(Call call)
{
    return std::async(std::launch::async, call).get();
}
