#pragma once

#include <QColorSpace>
#include <QDateTime>
#include "KorveloCore/Previews/Preview.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// What the image pipeline and the thumbnail builder read pictures through: the on-disk
// thumbnail cache, the preview loader, Lightroom edits shown through converted copies, and
// RAW renders. One value, copied to the loading threads, so tests can hand in their own and
// the parts that arrive later plug in here. Every function may be called from any thread.
// Orientations are EXIF numbers (absent: the file's own); sizes are long sides in pixels
// (absent: full size).
struct PictureSources
{
    // The on-disk thumbnail cache, keyed by file, modification date, size and orientation.
    std::function<QImage(const QString &file, const std::optional<QDateTime> &modified, int maxPixel,
                         std::optional<int> display)>
        cachedThumb;
    std::function<bool(const QString &file, const std::optional<QDateTime> &modified, int maxPixel,
                       std::optional<int> display)>
        hasCachedThumb;
    std::function<bool(const QImage &picture, const QString &file, const std::optional<QDateTime> &modified,
                       int maxPixel, std::optional<int> display)>
        storeThumb;
    std::function<void(const QString &file)> forgetThumbs;
    // Whether the cache policy keeps thumbnails of the file; the cache's bytes now and its
    // size limit in bytes.
    std::function<bool(const QString &file)> cacheApplies;
    std::function<qint64()> cacheBytes;
    std::function<qint64()> cacheLimitBytes;

    // The picture of a file from its embedded preview or its image; null when none.
    std::function<QImage(const QString &file, std::optional<int> maxPixel, std::optional<int> display,
                         bool thumbnail)>
        preview;
    // A part of the file's own picture decoded alone: the picture of `fraction` (of the
    // upright picture, y down), no smaller than `onScreen` where the file allows, and the
    // fraction it covers; absent when the file can't be decoded in parts.
    std::function<std::optional<Preview::Region>(const QString &file, const QRectF &fraction,
                                                 std::optional<int> display, QSize onScreen)>
        region;

    // Lightroom edits of non-DNG RAW files, seen through converted copies: whether the
    // file's edits are to be shown that way (setting on, converter present, sidecar with
    // develop settings), the converted copy already made, and a conversion (slow).
    std::function<bool(const QString &file)> sidecarEdits;
    std::function<std::optional<QString>(const QString &file)> sidecarCached;
    std::function<std::optional<QString>(const QString &file)> sidecarConvert;

    // RAW renders: whether a DNG carries its own develop settings; a decode of the RAW data
    // without them; whether the preview is too small for its sensor; renders at full size
    // coloured like the camera's preview, or matched to a preview that shows the edits.
    std::function<bool(const QString &file)> hasDevelopEdits;
    std::function<QImage(const QString &file, std::optional<int> display, const QColorSpace &space,
                         std::optional<int> maxPixel)>
        renderRaw;
    std::function<bool(const QString &file, const QImage &preview)> worthRendering;
    std::function<QImage(const QString &file, const QImage &preview, std::optional<int> display,
                         const QColorSpace &space)>
        renderCameraLook;
    std::function<QImage(const QString &file, const QImage &preview, std::optional<int> display,
                         const QColorSpace &space)>
        renderMatched;

    // The program's own: the on-disk thumbnail cache, previews through the image-reading
    // adapter, edit conversions through the DNG converter and LibRaw's renders.
    static PictureSources standard();
};
