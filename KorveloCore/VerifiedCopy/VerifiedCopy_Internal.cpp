/*
 * Switches O_DIRECT by reading the descriptor's status flags and writing them back with that one
 * bit changed.
 */
#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"

#include <fcntl.h>

namespace VerifiedCopy::Internal {

bool bypassCache(int fd, bool bypass) noexcept
{
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, bypass ? flags | O_DIRECT : flags & ~O_DIRECT) == 0;
}

} // namespace VerifiedCopy::Internal
