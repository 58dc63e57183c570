#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex &lock()
{
    static std::mutex mutex;
    return mutex;
}

int &counted()
{
    static int value = 0;
    return value;
}

} // namespace

namespace PictureTraffic {

void enter()
{
    std::scoped_lock guard(lock());
    ++counted();
}

void leave()
{
    std::scoped_lock guard(lock());
    if (counted() > 0)
        --counted();
}

int count()
{
    std::scoped_lock guard(lock());
    return counted();
}

void waitForQuiet()
{
    while (count() >= 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

} // namespace PictureTraffic
