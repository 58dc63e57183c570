/*
 * Opens clips through a media module entry point looked up once, so a failed lookup stays null
 * from then on.
 */
#include "KorveloCore/Ingest/ClipMedia.h"

#include "KorveloCore/Media360/MediaModule.h"

std::unique_ptr<ClipMedia> ClipMedia::open(const QString &path)
{
    using Open = ClipMedia *(*)(const QString &path);
    static const auto open = reinterpret_cast<Open>(MediaModule::entry("korveloOpenClipMedia"));
    if (!open)
        return nullptr;
    return std::unique_ptr<ClipMedia>(open(path));
}
