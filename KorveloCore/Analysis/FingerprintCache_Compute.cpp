// Making entries and grouping them: no shared state, called from worker threads.
#include "KorveloCore/Analysis/FingerprintCache.h"

#include "KorveloCore/Analysis/FeaturePrint.h"
#include "KorveloCore/Analysis/FrameAnalyzer.h"
#include "KorveloCore/Analysis/Stacks.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Media360/Video.h"
#include "KorveloCore/Previews/Preview.h"

#include <QColorSpace>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>

namespace {

// A picture thinner than this in either direction has no layout to compare: it gets no
// print and so a stack of its own.
constexpr int smallestPrintedSide = 4;

QDateTime captureTime(const QString &photo)
{
    if (const std::optional<CardScanner::CaptureFacts> facts = CardScanner::readExif(photo); facts && facts->date.isValid())
        return facts->date;
    if (const QDateTime modified = QFileInfo(photo).lastModified(); modified.isValid())
        return modified;
    return FingerprintCache::distantPast();
}

} // namespace

FingerprintCache::Entry FingerprintCache::computeStack(const QString &photo, const std::function<void(const QImage &)> &alsoWith)
{
    Entry entry{captureTime(photo), std::nullopt, version};
    // Recordings are never decoded: their poster frames say nothing of a burst.
    if (Video::isVideo(photo))
        return entry;
    // The print itself needs only its 512 pixels, which a camera's embedded preview
    // serves at once; only a caller that looks at the preview itself gets the larger one,
    // which often means decoding the whole picture.
    const QImage preview = Preview::load(photo, alsoWith ? previewPixels.load() : printPixels);
    if (preview.isNull())
        return entry;
    if (alsoWith)
        alsoWith(preview);
    QImage small = downscale(preview, printPixels);
    entry.print = featurePrint(small.isNull() ? preview : small);
    return entry;
}

std::optional<QByteArray> FingerprintCache::featurePrint(const QImage &picture)
{
    if (std::min(picture.width(), picture.height()) < smallestPrintedSide)
        return std::nullopt;
    return FeaturePrint::make(picture);
}

QImage FingerprintCache::downscale(const QImage &picture, int longestSide)
{
    if (picture.isNull())
        return {};
    const double scale = double(longestSide) / std::max(picture.width(), picture.height());
    if (scale >= 1)
        return picture;
    const int width = int(picture.width() * scale);
    const int height = int(picture.height() * scale);
    if (width < 1 || height < 1)
        return {};
    QImage opaque = picture.convertToFormat(QImage::Format_RGBX8888);
    if (opaque.colorSpace().isValid() && opaque.colorSpace() != QColorSpace(QColorSpace::SRgb))
        opaque.convertToColorSpace(QColorSpace::SRgb);
    return opaque.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::optional<float> FingerprintCache::distance(const std::optional<Entry> &first, const std::optional<Entry> &second)
{
    if (!first || !second)
        return std::nullopt;
    return FrameAnalyzer::distance(first->print, second->print);
}

QList<QList<int>> FingerprintCache::stacks(const QList<std::optional<Entry>> &entries)
{
    // Each iteration writes only its own slot.
    QList<std::optional<FeaturePrint::Values>> prints(entries.size());
    QList<int> indices(entries.size());
    std::iota(indices.begin(), indices.end(), 0);
    QtConcurrent::blockingMap(indices, [&](int index) {
        const std::optional<Entry> &entry = entries[index];
        if (entry && entry->print)
            prints[index] = FeaturePrint::read(*entry->print);
    });

    QList<QDateTime> dates;
    dates.reserve(entries.size());
    for (const std::optional<Entry> &entry : entries)
        dates.append(entry ? entry->date : distantPast());
    return Stacks::build(dates, [&](int i) -> std::optional<float> {
        if (!prints[i] || !prints[i + 1])
            return std::nullopt;
        return FeaturePrint::distance(*prints[i], *prints[i + 1]);
    });
}
