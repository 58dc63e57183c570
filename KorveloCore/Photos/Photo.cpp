#include "KorveloCore/Photos/Photo.h"

#include "KorveloCore/Support/FileName.h"
#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Media360/Video.h"

Photo::Photo(QString url, std::optional<QString> sidecar)
    : m_url(std::move(url))
{
    m_sidecar = sidecar ? std::move(*sidecar) : FileName::withoutExtension(m_url) + QLatin1String(".XMP");
}

QString Photo::name() const
{
    return FileName::name(m_url);
}

bool Photo::isRAW() const
{
    return FileKinds::rawExtensions().contains(FileName::lowerExtension(m_url));
}

bool Photo::isVideo() const
{
    return Video::isVideo(m_url);
}

bool Photo::is360() const
{
    return PanoRig::is360File(m_url);
}

QString Photo::frameNumber() const
{
    // Any character with the Unicode numeric property counts, as camera names in other
    // scripts may end in their own digits; code points, not UTF-16 units, are counted.
    const QList<uint> stem = FileName::stem(m_url).toUcs4();
    qsizetype start = stem.size();
    while (start > 0 && QChar::isNumber(char32_t(stem.at(start - 1))))
        --start;
    const qsizetype kept = std::min<qsizetype>(stem.size() - start, 6);
    const QString digits = QString::fromUcs4(reinterpret_cast<const char32_t *>(stem.constData() + stem.size() - kept), kept);
    return QString(6 - kept, QLatin1Char('0')) + digits;
}
