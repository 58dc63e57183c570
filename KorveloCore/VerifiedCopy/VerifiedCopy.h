#pragma once

#include "Platform/Errors/Error.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The copy primitive of the whole program: a target comes into existence only once its
// bytes, flushed and read back from the medium, have the source's SHA-256 digest, and an
// existing file is never replaced. Holds no state; any number of copies may run at once
// on different threads.
namespace VerifiedCopy {

class Failure : public Korvelo::Error
{
public:
    enum class Kind { cantRead, cantWrite, mismatch, exists };

    // `url` is the source that failed to read, or the target whose copy failed to read
    // back. The hidden temporary is never named: the user knows only the target.
    static Failure cantRead(const QString &url, std::int32_t error);
    // `url` is the target whose copy failed to be created, written, flushed or renamed;
    // the sentence gives the real cause (WriteFailure), not what the call happened to say.
    static Failure cantWrite(const QString &url, std::int32_t error);
    // `url` is a target not written because the drive it was made for is not mounted
    // where it is expected (away, or another drive in its place); `why` says which drive
    // is awaited. A cantWrite with ENODEV.
    static Failure notOnItsDrive(const QString &url, const QString &why);
    // `url` is the target whose temporary read back different bytes.
    static Failure mismatch(const QString &url);
    // `url` is the target that was already there.
    static Failure exists(const QString &url);

    // The same failure told of `url`: a caller that copies under a name of its own
    // reports the file the user asked for.
    Failure about(const QString &url) const;
    // This failure told of `shown` when it is about `written`, a path the caller wrote
    // through (a folder's descriptor); else this failure as it is.
    Failure toldOf(const QString &written, const QString &shown) const;

    Kind kind() const noexcept { return m_kind; }
    const QString &url() const noexcept { return m_url; }
    // The errno value for cantRead and cantWrite, 0 otherwise.
    std::int32_t error() const noexcept { return m_error; }

private:
    Failure(Kind kind, QString url, std::int32_t error, QString sentence);

    Kind m_kind;
    QString m_url;
    std::int32_t m_error;
};

using Progress = std::function<void(std::int64_t bytes)>;
using XXHashSink = std::function<void(std::uint64_t digest)>;

// Copies `source` to every path in `targets` and returns the source's SHA-256 as 64
// lower-case hexadecimal digits. Each target is written to its own hidden ".kv-partial-"
// temporary beside it, flushed, read back past the page cache and compared; only when
// every target has matched are the temporaries renamed onto their names (never over an
// existing file) and the folders flushed. Target folders must exist.
// `progress` gets each chunk's byte count once the chunk is in every temporary; `xxhash`
// gets the source's XXH64 (seed 0) once every target is verified and in place. Both run
// on the calling thread, inside the call. Throws Failure; on failure no temporary is left
// and no target that existed before is touched.
QString copy(const QString &source, const QStringList &targets, const Progress &progress = {},
             const XXHashSink &xxhash = {});
// The same for a source named by the bytes its file system holds (a card's name need not
// be UTF-8); failures name it as `shown`.
QString copy(const QByteArray &source, const QString &shown, const QStringList &targets,
             const Progress &progress = {}, const XXHashSink &xxhash = {});

// The SHA-256 of a file as stored on its medium (read past the page cache), as 64
// lower-case hexadecimal digits. Throws Failure::cantRead naming the file.
QString hashFromDisk(const QString &url);

// Whether a file as stored on its medium (read past the page cache) is `expected`, byte
// for byte; the reading stops at the first chunk that differs. Throws Failure::cantRead
// naming the file.
bool holdsOnDisk(const QString &url, QByteArrayView expected);

} // namespace VerifiedCopy
