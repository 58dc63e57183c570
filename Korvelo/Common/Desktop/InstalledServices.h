#pragma once

#include <mutex>

// One process-wide set of services of type `Services`, read and replaced from any thread:
// what `Services::standIns()` gives until an installer puts the real ones in. A set
// installed with members left empty keeps the stand-ins' for those (see fill).
template <typename Services>
class InstalledServices
{
public:
    static Services current()
    {
        const std::scoped_lock lock(mutex());
        return installed();
    }
    static void install(Services services)
    {
        const std::scoped_lock lock(mutex());
        installed() = std::move(services);
    }
    // An empty member takes the stand-in's.
    template <typename Function>
    static void fill(Function &member, const Function &standIn)
    {
        if (!member)
            member = standIn;
    }

private:
    static std::mutex &mutex()
    {
        static std::mutex lock;
        return lock;
    }
    static Services &installed()
    {
        static Services services = Services::standIns();
        return services;
    }
};
