#pragma once

#include <memory>
#include <new>
#include <utility>

// The standard allocator, except that a container's new elements made without a value are
// left unset rather than zeroed: for big buffers whose every element is written before it
// is read, which would otherwise be cleared by one thread only to be overwritten.
template<typename T>
struct UnfilledAllocator : std::allocator<T>
{
    template<typename U>
    struct rebind
    {
        using other = UnfilledAllocator<U>;
    };

    UnfilledAllocator() = default;
    template<typename U>
    UnfilledAllocator(const UnfilledAllocator<U> &) noexcept
    {
    }

    template<typename U>
    void construct(U *place)
    {
        ::new (static_cast<void *>(place)) U;
    }
    template<typename U, typename... Arguments>
    void construct(U *place, Arguments &&...arguments)
    {
        ::new (static_cast<void *>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
