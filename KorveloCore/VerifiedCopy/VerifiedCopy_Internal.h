#pragma once

// The pieces VerifiedCopy is built from, shared by its source files only.

#include "Platform/FileDescriptor.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>

namespace VerifiedCopy::Internal {

// Chunks of 8 MiB in one buffer aligned for O_DIRECT on any block size.
constexpr std::size_t chunkSize = 8 * 1024 * 1024;
constexpr std::size_t chunkAlignment = 16 * 1024;

struct FreeDeleter
{
    void operator()(char *bytes) const noexcept;
};
using ChunkBuffer = std::unique_ptr<char, FreeDeleter>;
ChunkBuffer makeChunkBuffer();

// Drops the file's cached pages and hashes it as read from the medium: O_DIRECT where the
// file system allows it, the dropped cache alone elsewhere. Throws cantRead(url, errno).
QString hashFromMedium(int fd, const QString &url, char *buffer);

// One target's hidden temporary, written beside it so the final rename never crosses
// file systems. Each copy claims a fresh name with O_EXCL | O_NOFOLLOW, so two copies to
// one target never share a file and a planted symlink is never followed, and keeps it
// marked in use (Leftovers) until it has its final name. Removed when destroyed unless it
// was moved onto its target.
class Temporary
{
public:
    explicit Temporary(QString target);
    ~Temporary();
    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;
    Temporary(Temporary &&other) noexcept;

    const QString &path() const noexcept { return m_path; }
    const QString &target() const noexcept { return m_target; }

    // Each throws the Failure the step calls for.
    void create();
    void write(const char *bytes, std::size_t length);
    void flush(const timespec &modified);
    QString readBack(char *buffer);
    void moveOntoTarget();

private:
    void writeBehind(std::size_t length);

    QString m_target;
    QString m_path;
    FileDescriptor m_file;
    bool m_created = false;
    bool m_placed = false;
    // Write-behind: where the chunk written last starts, and whether the file system
    // takes sync_file_range.
    std::int64_t m_written = 0;
    std::int64_t m_lastChunk = -1;
    bool m_writeBehind = true;
};

} // namespace VerifiedCopy::Internal
