/*
 * Feeds bytes to a SHA-256 MessageDigest and gives the result as hexadecimal text, refusing
 * construction when no digest can start.
 */
#include "KorveloCore/VerifiedCopy/Sha256.h"

#include <new>

Sha256::Sha256()
    : m_digest("sha256")
{
    if (!m_digest.isValid())
        throw std::bad_alloc();
}

void Sha256::update(const void *bytes, std::size_t length)
{
    m_digest.add(QByteArrayView(static_cast<const char *>(bytes), qsizetype(length)));
}

QString Sha256::finishHex()
{
    return QString::fromLatin1(m_digest.finish().toHex());
}
