/*
 * Keeps two numbers behind one mutex: loads under way and background readers held back by them.
 * Readers poll the first, so leave() has nobody to wake.
 */
#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex &lock()
{
    // Built on the first call, which the language makes thread-safe, so it does not depend on the
    // order in which files are initialised.
    static std::mutex mutex;
    return mutex;
}

int &counted()
{
    static int value = 0;
    return value;
}

int &waiters()
{
    static int value = 0;
    return value;
}

// Counts the calling reader among the waiters for its lifetime.
class Waiter
{
public:
    Waiter() { change(1); }
    ~Waiter() { change(-1); }
    Waiter(const Waiter &) = delete;
    Waiter &operator=(const Waiter &) = delete;

private:
    static void change(int by)
    {
        std::scoped_lock guard(lock());
        waiters() += by;
    }
};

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

int waiting()
{
    std::scoped_lock guard(lock());
    return waiters();
}

void waitForQuiet()
{
    if (count() < 1)
        return;
    // Made only after the first look, so a reader that finds the gate open never shows up in
    // waiting().
    const Waiter held;
    while (count() >= 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

} // namespace PictureTraffic
