/*
 * Opens clips through the media module's entry point, looked up once per run; without it every
 * open gives null.
 */
#include "KorveloCore/Ingest/Cards/ClipMedia.h"

#include "Platform/Process/LazyModule.h"

std::unique_ptr<ClipMedia> ClipMedia::open(const QString &path)
{
    static const auto open = LazyModule::function<ClipMedia *(const QString &path)>("korvelo-media", "korveloOpenClipMedia");
    if (!open)
        return nullptr;
    return std::unique_ptr<ClipMedia>(open(path));
}
