/*
 * Collects the version strings of the main libraries. Qt and Exiv2 are asked directly; the others
 * are reached through a named function in their own module, which hands back its text.
 */
#include "KorveloCore/Support/LibraryVersions.h"

#include "Platform/Process/LazyModule.h"

#include <exiv2/version.hpp>

namespace LibraryVersions {

namespace {

QString fromModule(const char *module, const char *entry)
{
    // The name lookup can't check the signature, so each entry must really take nothing and return
    // a QString.
    auto *version = LazyModule::function<QString()>(module, entry);
    return version ? version() : QStringLiteral("missing");
}

} // namespace

QList<Library> all()
{
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("Exiv2"), QString::fromStdString(Exiv2::versionString())},
        {QStringLiteral("LibRaw"), fromModule("korvelo-raw", "korveloLibRawVersion")},
        {QStringLiteral("FFmpeg"), fromModule("korvelo-media", "korveloFFmpegVersion")},
        {QStringLiteral("OpenCV"), fromModule("korvelo-imaging", "korveloOpenCVVersion")},
    };
}

} // namespace LibraryVersions
