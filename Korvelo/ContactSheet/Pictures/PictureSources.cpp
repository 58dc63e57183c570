/*
 * Binds each picture source to the program's own cache, preview loader, edit converter and RAW
 * renderer. Most entries point straight at a library function; the lambdas adapt those that need a
 * unit change, a single field or a combined condition.
 */
#include "Korvelo/ContactSheet/Pictures/PictureSources.h"

#include "KorveloCore/Photos/ThumbCache.h"
#include "KorveloCore/Previews/Preview.h"
#include "KorveloCore/Previews/RawRender.h"
#include "KorveloCore/Previews/SidecarEdits.h"

PictureSources PictureSources::standard()
{
    PictureSources sources;
    sources.cachedThumb = &ThumbCache::load;
    sources.hasCachedThumb = &ThumbCache::has;
    sources.storeThumb = &ThumbCache::store;
    sources.forgetThumbs = &ThumbCache::forget;
    sources.cacheApplies = &ThumbCache::applies;
    sources.cacheBytes = [] { return ThumbCache::size().bytes; };
    // The shift turns gigabytes of 1024³ bytes into bytes: a limit of 1 becomes 1073741824.
    sources.cacheLimitBytes = [] { return ThumbCache::limitGB() << 30; };
    sources.preview = [](const QString &file, std::optional<int> maxPixel, std::optional<int> display,
                         bool thumbnail) { return Preview::load(file, maxPixel, display, thumbnail); };
    sources.region = &Preview::region;
    // The checks run from the general to the particular: the file is looked at only when the
    // setting is on and the converter is available.
    sources.sidecarEdits = [](const QString &file) {
        return SidecarEdits::enabled() && SidecarEdits::available() && SidecarEdits::hasEdits(file);
    };
    sources.sidecarCached = &SidecarEdits::cached;
    sources.sidecarConvert = &SidecarEdits::convert;
    sources.hasDevelopEdits = &RawRender::hasDevelopEdits;
    sources.renderRaw = [](const QString &file, std::optional<int> display, const QColorSpace &space,
                           std::optional<int> maxPixel) { return RawRender::render(file, display, space, maxPixel); };
    sources.worthRendering = &RawRender::worthRendering;
    sources.renderCameraLook = &RawRender::renderCameraLook;
    sources.renderMatched = &RawRender::renderMatched;
    return sources;
}
