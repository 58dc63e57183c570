#pragma once

#include "KorveloCore/Metadata/XMP.h"
#include "Platform/Files/FileSystemFaults.h"

#include <functional>
#include <future>

// Hooks under which the first flush of a file's data on this thread lets another writer go:
// `write` runs on a thread of its own while the flush waits, unless the writers' lock is
// held then. `went` tells whether it ran.
inline FileSystemFaults::Hooks otherWriterAtFlush(bool &went, std::function<void()> write)
{
    return {.observe = [&went, write = std::move(write)](FileSystemFaults::Call call, const QString &) {
        if (call != FileSystemFaults::Call::fdatasync || went)
            return;
        went = std::async(std::launch::async, [&] {
            if (!XMP::fileLock().try_lock())
                return false;
            XMP::fileLock().unlock();
            write();
            return true;
        }).get();
    }};
}
