/*
 * Holds the sets of file extensions that stand for each kind of picture, and tests an extension
 * against them together with those of video and panorama recordings.
 */
#include "KorveloCore/Imaging/FileKinds.h"

#include "KorveloCore/Media360/PanoRig.h"
#include "KorveloCore/Media360/Video.h"

namespace FileKinds {

const QSet<QString> &rawExtensions()
{
    // Built on the first call and kept until the program ends, so callers can hold on to the
    // reference. C++ makes this first construction happen once even when several threads arrive
    // together.
    static const QSet<QString> set = {
        QStringLiteral("cr3"), QStringLiteral("cr2"), QStringLiteral("crw"), QStringLiteral("arw"),
        QStringLiteral("srf"), QStringLiteral("sr2"), QStringLiteral("nef"), QStringLiteral("nrw"),
        QStringLiteral("raf"), QStringLiteral("orf"), QStringLiteral("rw2"), QStringLiteral("dng"),
        QStringLiteral("pef"), QStringLiteral("srw"), QStringLiteral("3fr"), QStringLiteral("iiq"),
    };
    return set;
}

const QSet<QString> &jpegExtensions()
{
    static const QSet<QString> set = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("heic"),
                                      QStringLiteral("hif"), QStringLiteral("heif")};
    return set;
}

const QSet<QString> &otherImageExtensions()
{
    static const QSet<QString> set = {QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                      QStringLiteral("webp"), QStringLiteral("avif"), QStringLiteral("jxl"),
                                      QStringLiteral("psd"), QStringLiteral("psb")};
    return set;
}

bool isPhotoExtension(const QString &lowerExtension)
{
    // The lookup is exact: "cr3" is found, "CR3" or ".cr3" is not, so callers must lower-case the
    // extension and drop the point first.
    return rawExtensions().contains(lowerExtension) || jpegExtensions().contains(lowerExtension)
           || otherImageExtensions().contains(lowerExtension) || Video::extensions().contains(lowerExtension)
           || PanoRig::extensions().contains(lowerExtension);
}

} // namespace FileKinds
