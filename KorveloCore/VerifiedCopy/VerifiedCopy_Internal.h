#pragma once

// The pieces VerifiedCopy is built from, shared by its source files only.

#include "Platform/Files/FileDescriptor.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace VerifiedCopy::Internal {

// Drops the file's cached pages and hashes it as read from the medium: O_DIRECT where the
// file system allows it, the dropped cache alone elsewhere. The reads run on a thread of
// their own, ahead of the hashing. Throws cantRead(url, errno).
QString hashFromMedium(int fd, const QString &url);

// O_DIRECT wants buffers, lengths and offsets aligned to the medium's logical block size,
// at most 4 KiB on the media we meet; a file system that wants more refuses with EINVAL.
constexpr std::size_t directAlignment = 4096;

// Turns O_DIRECT on or off for the open file; false when the file system refuses it.
bool bypassCache(int fd, bool bypass) noexcept;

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
    QString readBack();
    void moveOntoTarget();

private:
    std::size_t directPart(const char *bytes, std::size_t length) const;
    void useCache();
    void writeBehind(std::int64_t start, std::int64_t length);

    QString m_target;
    QString m_path;
    FileDescriptor m_file;
    bool m_created = false;
    bool m_placed = false;
    // Bytes written so far. Write-behind: where the chunk written through the cache last
    // starts, and whether the file system takes sync_file_range.
    std::int64_t m_written = 0;
    std::int64_t m_lastChunk = -1;
    bool m_writeBehind = true;
    // Writes go past the cache (O_DIRECT) while this holds.
    bool m_direct = false;
};

} // namespace VerifiedCopy::Internal
