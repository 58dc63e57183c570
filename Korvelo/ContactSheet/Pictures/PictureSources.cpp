#include "Korvelo/ContactSheet/Pictures/PictureSources.h"

#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Photos/ThumbCache.h"

PictureSources PictureSources::standard()
{
    PictureSources sources;
    sources.cachedThumb = &ThumbCache::load;
    sources.hasCachedThumb = &ThumbCache::has;
    sources.storeThumb = &ThumbCache::store;
    sources.forgetThumbs = &ThumbCache::forget;
    sources.cacheApplies = &ThumbCache::applies;
    sources.cacheBytes = [] { return ThumbCache::size().bytes; };
    sources.cacheLimitBytes = [] { return ThumbCache::limitGB() << 30; };
    sources.preview = [](const QString &file, std::optional<int> maxPixel, std::optional<int> display,
                         bool thumbnail) { return Preview::load(file, maxPixel, display, thumbnail); };
    sources.sidecarEdits = [](const QString &) { return false; };
    sources.sidecarCached = [](const QString &) { return std::optional<QString>(); };
    sources.sidecarConvert = [](const QString &) { return std::optional<QString>(); };
    sources.hasDevelopEdits = [](const QString &) { return false; };
    sources.renderRaw = [](const QString &, std::optional<int>, const QColorSpace &, std::optional<int>) {
        return QImage();
    };
    sources.worthRendering = [](const QString &, const QImage &) { return false; };
    sources.renderCameraLook = [](const QString &, const QImage &, std::optional<int>, const QColorSpace &) {
        return QImage();
    };
    sources.renderMatched = sources.renderCameraLook;
    return sources;
}
