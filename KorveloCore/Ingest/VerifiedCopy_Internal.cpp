#include "KorveloCore/Ingest/VerifiedCopy_Internal.h"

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

int Descriptor::close() noexcept
{
    if (m_fd < 0)
        return 0;
    // Linux frees the descriptor even when close() fails, so it is never retried.
    const int result = ::close(m_fd);
    m_fd = -1;
    return result == 0 ? 0 : errno;
}

} // namespace VerifiedCopy::Internal
