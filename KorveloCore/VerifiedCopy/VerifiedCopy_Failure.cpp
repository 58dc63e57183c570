/*
 * Builds each kind of failure with its finished sentence, and retells one for another path from
 * its kind and errno alone.
 */
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"

#include "Platform/Errors/SystemError.h"
#include "Platform/Drives/WriteFailure.h"

#include <QFileInfo>

#include <cerrno>

namespace VerifiedCopy {

Failure::Failure(Kind kind, QString url, std::int32_t error, QString sentence)
    : Korvelo::Error(std::move(sentence))
    , m_kind(kind)
    , m_url(std::move(url))
    , m_error(error)
{
}

Failure Failure::cantRead(const QString &url, std::int32_t error)
{
    // Only the file name goes into this sentence; the write, mismatch and exists sentences give
    // the url whole.
    return Failure(Kind::cantRead, url, error,
                   QStringLiteral("Couldn't read %1: %2").arg(QFileInfo(url).fileName(), SystemError::describe(error)));
}

Failure Failure::cantWrite(const QString &url, std::int32_t error)
{
    return Failure(Kind::cantWrite, url, error,
                   QStringLiteral("Couldn't write %1: %2").arg(url, WriteFailure::cause(url, error)));
}

Failure Failure::notOnItsDrive(const QString &url, const QString &why)
{
    return Failure(Kind::cantWrite, url, ENODEV, QStringLiteral("Couldn't write %1. %2").arg(url, why));
}

Failure Failure::mismatch(const QString &url)
{
    return Failure(Kind::mismatch, url, 0,
                   QStringLiteral("Checksum mismatch: %1 doesn't match the card. That copy was deleted.").arg(url));
}

Failure Failure::exists(const QString &url)
{
    return Failure(Kind::exists, url, 0, QStringLiteral("%1 already exists, so it was left alone.").arg(url));
}

Failure Failure::about(const QString &url) const
{
    // The old path is already inside the sentence, so the sentence is made anew; for a failed
    // write the cause is also looked up again, for the new url.
    switch (m_kind) {
    case Kind::cantRead:
        return cantRead(url, m_error);
    case Kind::cantWrite:
        return cantWrite(url, m_error);
    case Kind::mismatch:
        return mismatch(url);
    case Kind::exists:
        break;
    }
    return exists(url);
}

Failure Failure::toldOf(const QString &written, const QString &shown) const
{
    // The match is on exact text: a failure about the source, or about the same file spelled
    // another way, passes through with its own url.
    return m_url == written ? about(shown) : *this;
}

} // namespace VerifiedCopy
