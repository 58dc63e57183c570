#pragma once

#include <functional>
#include <memory>
#include <utility>

// A neighbour that the window's controller builds after the role it is handed to: found
// each time it is reached, never while the role is being built. Where two roles each reach
// the other, the one built first takes the other this way.
template <class Neighbour>
class BuiltLater
{
public:
    explicit BuiltLater(std::function<Neighbour &()> find)
        : m_find(std::move(find))
    {
    }
    // One that is already there, as the tests of a role hand their fakes.
    BuiltLater(Neighbour &built)
        : m_find([&built]() -> Neighbour & { return built; })
    {
    }

    Neighbour *operator->() const { return &m_find(); }
    Neighbour &operator*() const { return m_find(); }

private:
    std::function<Neighbour &()> m_find;
};

// The neighbour `role` will hold once the controller made it; `role` must outlive its use.
template <class Neighbour, class Role>
BuiltLater<Neighbour> builtLater(const std::unique_ptr<Role> &role)
{
    return BuiltLater<Neighbour>([&role]() -> Neighbour & { return *role; });
}
