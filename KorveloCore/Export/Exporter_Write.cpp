#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/Files/AtomicFile.h"

#include <QCoreApplication>

namespace {

const QString locationInCredentials = QStringLiteral(
    "Remove location is on, but this photo's camera credentials include where it was taken. Turn off Remove "
    "location, or export without Content Credentials.");

QString appVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

// The encoded export signed for `target`; throws Failure::credentials with the reason.
QByteArray signedExportBytes(const QByteArray &bytes, const QImage &picture, const QString &target, const Photo &photo,
                             const ExportSettings &settings, const IPTC::Values &iptc)
{
    const QString ingredient = settings.preferJPEGOfPair && photo.companionJPEG() ? *photo.companionJPEG() : photo.url();
    if (settings.removeLocation && Provenance::carriesManifestStore(ingredient))
        throw Exporter::Failure::credentials(target, locationInCredentials);
    try {
        return Provenance::signedBytes(bytes, target, ingredient,
                                       Exporter::declaredEdits(photo, settings, picture.size(), iptc, target), appVersion());
    } catch (const std::exception &error) {
        throw Exporter::Failure::credentials(target, QString::fromUtf8(error.what()));
    }
}

} // namespace

namespace Exporter {

bool asksToSign(const ExportSettings &settings)
{
    return settings.contentCredentials && Provenance::signingAvailable();
}

void write(const QImage &picture, const QString &target, const Photo &photo, const ExportSettings &settings,
           const IPTC::Values &iptc)
{
    QByteArray bytes;
    try {
        bytes = encode(picture, photo, settings, iptc);
    } catch (const Failure &) {
        throw Failure::unwritable(target);
    }
    // Signed before it is written: a file that can't be signed is never written, so no
    // unsigned file ever stands under the name of an export that asked to sign.
    if (asksToSign(settings) && Provenance::canSign(target))
        bytes = signedExportBytes(bytes, picture, target, photo, settings, iptc);
    // A hidden temporary, flushed, then renamed without replacing: a taken name fails
    // and keeps its file, and no half-written file ever stands under the final name.
    AtomicFile::create(target, bytes);
}

} // namespace Exporter
