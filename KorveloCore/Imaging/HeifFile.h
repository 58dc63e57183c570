#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

// A HEIF or AVIF file's boxes, read once, for what the decoders take of it: its primary
// image and its thumbnail items, each decoded on request with the container's transforms
// applied. Nothing is decoded until asked, so the decoders weigh the sizes first. One
// object serves one thread at a time. The reading itself lives in the HEIF module
// (LazyModule): libheif brings its HEVC and AV1 codecs, which no launch needs.
class HeifFile
{
public:
    // None when the file can't be opened or its boxes don't parse.
    static std::unique_ptr<HeifFile> open(const QString &path);
    // Inline, so the module's files need nothing of the program's.
    virtual ~HeifFile() = default;
    HeifFile(const HeifFile &) = delete;
    HeifFile &operator=(const HeifFile &) = delete;

    // The primary image's size as shown (the container's transforms applied), and as coded
    // ("ispe"), whatever its Exif says.
    virtual QSize size() const = 0;
    virtual QSize codedSize() const = 0;
    // The thumbnail items' sizes as shown, in the file's order.
    virtual QList<QSize> thumbnailSizes() const = 0;

    // The primary image, or the thumbnail item at `index` of thumbnailSizes(), decoded at
    // full size; null when the codec fails.
    virtual QImage picture() = 0;
    virtual QImage thumbnail(qsizetype index) = 0;

protected:
    HeifFile() = default;
};
