#include "KorveloCore/Metadata/Tools.h"

#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"

#include <QFileInfo>

#include <algorithm>

namespace Tools {

QString xmpDate(const QDateTime &date)
{
    // Milliseconds with the last digit dropped: hundredths cut, never rounded up into
    // the next second.
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")).chopped(1);
}

namespace {

const XMP::Field dateTimeOriginalField{QStringLiteral("exif"), QStringLiteral("DateTimeOriginal"), XmpNamespace::exif};
const XMP::Field dateCreatedField{QStringLiteral("photoshop"), QStringLiteral("DateCreated"), XmpNamespace::photoshop};
const XMP::Field createDateField{QStringLiteral("xmp"), QStringLiteral("CreateDate"), XmpNamespace::xmp};

const XMP::Field *const captureDateFields[] = {&createDateField, &dateTimeOriginalField, &dateCreatedField};

} // namespace

QString patchCaptureDate(const QString &text, const QDateTime &date)
{
    const QString value = xmpDate(date);
    return XMP::set(dateCreatedField, value, XMP::set(dateTimeOriginalField, value, text));
}

QString patchHeldCaptureDates(const QString &text, const QDateTime &date)
{
    const QString value = xmpDate(date);
    QString patched = text;
    for (const XMP::Field *field : captureDateFields)
        if (XMP::holds(*field, patched))
            patched = XMP::set(*field, value, patched);
    return patched;
}

bool holdsCaptureDate(const QString &text)
{
    return std::any_of(std::begin(captureDateFields), std::end(captureDateFields),
                       [&text](const XMP::Field *field) { return XMP::holds(*field, text); });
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
