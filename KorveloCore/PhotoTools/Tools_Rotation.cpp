#include "KorveloCore/PhotoTools/Tools_Rotation.h"

#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/Metadata/Embedded/PhotoRewrite.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/XMP.h"

#include <QFileInfo>

#include <mutex>

namespace Tools {

namespace {

const QString rotationTemporaryPrefix = QStringLiteral(".kv-rot-");

ExportSettings uprightSettings()
{
    ExportSettings settings;
    settings.quality = 1.0;
    settings.applyCrop = false;
    settings.colorSpace = ExportSettings::ColorSpace::Original;
    return settings;
}

} // namespace

bool rotatesPixels(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg");
}

bool applyRotation(const Photo &photo, const QString &backupRoot)
{
    std::lock_guard lock(XMP::fileLock());
    if (OrientationFiles::ofFile(photo.url()) == 1)
        return false;
    PhotoRewrite::ensureWritable(photo.url());
    XMP::backupOnce(photo.url(), PhotoRewrite::readAll(photo.url()), backupRoot);
    const ExportSettings settings = uprightSettings();
    const QImage upright = Exporter::render(photo, settings, std::nullopt, FramePlacement::centre());
    const QByteArray encoded = Exporter::encode(upright, photo, settings, IPTC::read(photo));
    PhotoRewrite rewrite(photo.url(), rotationTemporaryPrefix);
    rewrite.write(encoded);
    rewrite.finish();
    rewrite.commit();
    return true;
}

} // namespace Tools
