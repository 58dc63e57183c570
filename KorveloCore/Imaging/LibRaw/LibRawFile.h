#pragma once

#include <QByteArray>
#include <QImage>

// ImageDecoders' camera RAW work with LibRaw, inside the RAW module (LazyModule): LibRaw
// and its colour and JPEG libraries are needed only once a RAW file is read. Entry points:
//   QImage korveloRawRendering(const QString &path, bool halfSize, bool stored)
//     LibRaw's rendering with the camera's white balance in 8-bit sRGB, at half size or
//     full, in stored pixel orientation or turned as the file says; null when LibRaw can't
//     render the file or it claims more pixels than PixelBudget believes of it.
//   std::optional<QSize> korveloRawSize(const QString &path, const FileHead &head)
//     the size that rendering has in stored orientation; `head` holds the file's first
//     bytes when they were read already (else it is empty, with fileSize -1).
//   void korveloRawSizeBatch(bool begins)
//     a batch of size reads begins or ends: within one, their LibRaws are kept for reuse.
//   std::optional<QSize> korveloRawPreviewSize(const QString &path)
//     the size of the largest preview LibRaw finds.
//   LibRawFile::Preview korveloRawPreview(const QString &path)
//     that preview as it is stored.
namespace LibRawFile {

// A preview is JPEG bytes or an RGB bitmap; neither when the file has none LibRaw reads.
struct Preview
{
    QByteArray jpeg;
    QImage bitmap;
};

} // namespace LibRawFile
