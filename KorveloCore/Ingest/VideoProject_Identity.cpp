/*
 * Derives a clip's camera identity, a camera's folder name and a card's key. The "model:" prefix
 * links the first two: identity() puts it before a model used for want of a serial number, and
 * cameraFolder() then shows no serial digits.
 */
#include "KorveloCore/Ingest/VideoProject.h"

#include "KorveloCore/Support/FileName.h"
#include "Platform/TextOrder.h"

#include <algorithm>

namespace VideoProject {

namespace {

const QString modelKey = QStringLiteral("model:");

} // namespace

Identity identity(const QString &clip)
{
    // Sony's XML wins; the clip itself is read only when there is none.
    if (const std::optional<SonyXML> sony = sonyXML(clip))
        return {sony->date, sony->model, sony->serial.isEmpty() ? modelKey + sony->model : sony->serial};
    const std::optional<ClipInfo> info = ClipInfo::read(clip);
    if (!info)
        return {};
    const QString model = info->model.value_or(QString());
    return {info->recorded, model, model.isEmpty() ? QString() : modelKey + model};
}

// Letter "A", model "X" and serial "0123456" give "A-Cam (X ·3456)"; serial "model:X" gives "A-Cam
// (X)".
QString cameraFolder(const QString &letter, const QString &model, const QString &serial)
{
    const QString tail = serial.startsWith(modelKey) ? QString() : serial.right(4);
    QString name = letter + QStringLiteral("-Cam (") + (model.isEmpty() ? QStringLiteral("Camera") : model);
    if (!tail.isEmpty())
        name += QStringLiteral(" \u00b7") + tail;
    return name + QLatin1Char(')');
}

QString cardKey(const QString &camera, const QList<SourceFile> &files)
{
    QList<const SourceFile *> clips;
    for (const SourceFile &file : files)
        if (isVideoFile(file.url))
            clips.append(&file);
    // Keeps the three-part form, with an empty name and size 0.
    if (clips.isEmpty())
        return camera + QStringLiteral("||0");
    // As a file manager lists them, so CLIP9 comes before CLIP10; equal names keep the
    // card's order.
    QList<TextOrder::Key> keys;
    for (const SourceFile *clip : clips)
        keys.append(TextOrder::Key(clip->url));
    qsizetype first = 0;
    for (qsizetype i = 1; i < keys.size(); ++i)
        if (keys[i].collate(keys[first]) < 0)
            first = i;
    // `keys` was filled in the order of `clips`, so `first` indexes both.
    return camera + QLatin1Char('|') + FileName::name(clips[first]->url) + QLatin1Char('|') + QString::number(clips[first]->size);
}

} // namespace VideoProject
