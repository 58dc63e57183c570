#include "KorveloCore/Metadata/Tools.h"

#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFileInfo>

namespace Tools {

QString xmpDate(const QDateTime &date)
{
    // Milliseconds with the last digit dropped: hundredths cut, never rounded up into
    // the next second.
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).chopped(1);
}

QString patchCaptureDate(const QString &text, const QDateTime &date)
{
    const QString value = xmpDate(date);
    const XMP::Field original{QStringLiteral("exif"), QStringLiteral("DateTimeOriginal"), XmpNamespace::exif};
    const XMP::Field created{QStringLiteral("photoshop"), QStringLiteral("DateCreated"), XmpNamespace::photoshop};
    return XMP::set(created, value, XMP::set(original, value, text));
}

void patchSidecar(const Photo &photo, const std::optional<QString> &backupRoot,
                  const std::function<QString(const QString &)> &edit)
{
    // The new sidecar is made before the lock: it reads the camera's stars from the photo,
    // which may take a while, and every other sidecar write of the process waits on the lock.
    std::optional<QString> fresh;
    if (!QFileInfo::exists(photo.sidecar()))
        fresh = XMP::newSidecar(photo.url());
    XMP::rewriteSidecar(photo.sidecar(), backupRoot, [&](const std::optional<QString> &old) {
        if (old)
            return edit(*old);
        return edit(fresh ? *fresh : XMP::newSidecar(photo.url()));
    });
}

} // namespace Tools
