// What the image pipeline is told about the sheet's photos, keyed by photo path.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "Platform/Settings/Defaults.h"

QHash<QString, QString> Library::pairJPEGMap() const
{
    QHash<QString, QString> map;
    // An unset preference counts as off. The setting is read again on each call, so a map fetched
    // earlier doesn't follow a later change.
    if (!Defaults::standard().boolValue(QStringLiteral("previewPairJPEG")).value_or(false))
        return map;
    for (const Photo &photo : m_photos) {
        if (photo.companionJPEG())
            map.insert(photo.url(), *photo.companionJPEG());
    }
    return map;
}

QHash<QString, QDateTime> Library::fileDateMap() const
{
    QHash<QString, QDateTime> map;
    for (const Photo &photo : m_photos) {
        if (photo.fileDate())
            map.insert(photo.url(), *photo.fileDate());
    }
    return map;
}

QHash<QString, qint64> Library::orientationMap() const
{
    QHash<QString, qint64> map;
    for (const Photo &photo : m_photos) {
        // A photo whose file was rewritten by rotate() has no orientation here and gets no entry;
        // one would turn the picture twice.
        if (photo.orientation())
            map.insert(photo.url(), *photo.orientation());
    }
    return map;
}
