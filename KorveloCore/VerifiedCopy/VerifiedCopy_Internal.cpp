#include "KorveloCore/VerifiedCopy/VerifiedCopy_Internal.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace VerifiedCopy::Internal {

void FreeDeleter::operator()(char *bytes) const noexcept
{
    std::free(bytes);
}

ChunkBuffer makeChunkBuffer()
{
    auto *bytes = static_cast<char *>(std::aligned_alloc(chunkAlignment, chunkSize));
    if (!bytes)
        throw std::bad_alloc();
    return ChunkBuffer(bytes);
}

} // namespace VerifiedCopy::Internal
