/*
 * Saves a RAW's embedded preview through the export engine, with the sidecar's IPTC values added,
 * and hands DNG conversion to an outside program whose path comes from the sidecar edits code.
 */
#include "KorveloCore/PhotoTools/Tools_RawFiles.h"

#include "KorveloCore/Delivery/Uploader.h"
#include "KorveloCore/Export/ExportSettings.h"
#include "KorveloCore/Export/Exporter.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Photos/FileOps.h"
#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Previews/SidecarEdits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace Tools {

namespace {

// A sidecar that can't be opened or isn't valid UTF-8 gives empty values, so the preview is still
// written, just without them.
IPTC::Values sidecarValues(const Photo &photo)
{
    QFile file(photo.sidecar());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    // The decoder does its work only as `text` is built, so its error state means nothing before
    // this point.
    return decoder.hasError() ? IPTC::Values() : IPTC::read(text);
}

} // namespace

QString extractPreview(const Photo &photo, double quality)
{
    const QFileInfo raw(photo.url());
    if (!FileKinds::rawExtensions().contains(raw.suffix().toLower()))
        throw Exporter::Failure::unreadable(photo.url());
    const QImage preview = Preview::load(photo.url(), std::nullopt);
    if (preview.isNull())
        throw Exporter::Failure::unreadable(photo.url());
    // Both spellings count as taken: beside IMG_1.NEF, an existing IMG_1.jpg leads to IMG_1-A.JPG.
    const QStringList suffixes{QStringLiteral("JPG"), QStringLiteral("jpg")};
    const QString stem = FileOps::freeStem(raw.completeBaseName(), suffixes, raw.absolutePath(), {});
    const QString target = QDir(raw.absolutePath()).filePath(stem + QStringLiteral(".JPG"));
    ExportSettings settings;
    settings.quality = quality;
    Exporter::write(preview, target, photo, settings, sidecarValues(photo));
    return target;
}

std::optional<QString> dngConverter()
{
    return SidecarEdits::converter();
}

bool hasDNGConverter()
{
    const std::optional<QString> converter = dngConverter();
    // A directory can pass as executable too, hence the separate file test.
    return converter && QFileInfo(*converter).isFile() && QFileInfo(*converter).isExecutable();
}

void convertToDNG(const QStringList &raws, const QString &folder)
{
    const std::optional<QString> converter = dngConverter();
    if (!converter)
        throw Uploader::Failure(QStringLiteral("No DNG converter is installed."));
    // One run takes the whole list, so a failure doesn't tell which RAW caused it.
    Uploader::run(*converter, QStringList{QStringLiteral("-c"), QStringLiteral("-p2"), QStringLiteral("-d"), folder} + raws);
}

} // namespace Tools
