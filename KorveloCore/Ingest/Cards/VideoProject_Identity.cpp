/*
 * Works out which camera made a clip, and builds from that a camera's folder name and a card's
 * key. The serial comes from the clip's sidecar when it has one; without it, the model after
 * modelKey takes its place, and cameraFolder() knows such a serial by that prefix. cardKey() rests
 * on firstClip(), so a card is told by its camera and the name and size of its first video.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "KorveloCore/Support/FileName.h"
#include "Platform/Text/TextOrder.h"


namespace VideoProject {

namespace {

const QString modelKey = QStringLiteral("model:");

} // namespace

Identity identity(const QString &clip)
{
    if (const std::optional<SonyXML> sony = sonyXML(clip))
        return {sony->date, sony->model, sony->serial.isEmpty() ? modelKey + sony->model : sony->serial};
    const std::optional<ClipInfo> info = ClipInfo::read(clip);
    if (!info)
        return {};
    const QString model = info->model.value_or(QString());
    return {info->recorded, model, model.isEmpty() ? QString() : modelKey + model};
}

QString cameraFolder(const QString &letter, const QString &model, const QString &serial)
{
    // With letter A, model X and serial 1234567 the name is “A-Cam (X ·4567)”. A serial made from
    // the model is dropped, as its tail would only repeat the model.
    const QString tail = serial.startsWith(modelKey) ? QString() : serial.right(4);
    QString name = letter + QStringLiteral("-Cam (") + (model.isEmpty() ? QStringLiteral("Camera") : model);
    if (!tail.isEmpty())
        name += QStringLiteral(" \u00b7") + tail;
    return name + QLatin1Char(')');
}

std::optional<SourceFile> firstClip(const QList<SourceFile> &files)
{
    std::optional<SourceFile> first;
    std::optional<TextOrder::Key> firstKey;
    // As a file manager lists them, so CLIP9 comes before CLIP10; equal names keep the
    // card's order.
    for (const SourceFile &file : files) {
        if (!isVideoFile(file.url))
            continue;
        TextOrder::Key key(file.url);
        if (!firstKey || key.collate(*firstKey) < 0) {
            first = file;
            firstKey = std::move(key);
        }
    }
    return first;
}

QString cardKey(const QString &camera, const QList<SourceFile> &files)
{
    const std::optional<SourceFile> clip = firstClip(files);
    // A card without videos still gets a key, the same for each such card of one camera.
    if (!clip)
        return camera + QStringLiteral("||0");
    return camera + QLatin1Char('|') + FileName::name(clip->url) + QLatin1Char('|') + QString::number(clip->size);
}

} // namespace VideoProject
