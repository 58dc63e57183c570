#include "KorveloCore/Export/Exporter.h"

#include "KorveloCore/ContentCredentials/Provenance.h"
#include "KorveloCore/Photos/Photo.h"
#include "Platform/AtomicFile.h"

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

} // namespace

namespace Exporter {

void write(const QImage &picture, const QString &target, const Photo &photo, const ExportSettings &settings,
           const IPTC::Values &iptc)
{
    QByteArray bytes;
    try {
        bytes = encode(picture, photo, settings, iptc);
    } catch (const Failure &) {
        throw Failure::unwritable(target);
    }
    // A hidden temporary, flushed, then renamed without replacing: a taken name fails
    // and keeps its file, and no half-written file ever stands under the final name.
    AtomicFile::create(target, bytes);

    if (!settings.contentCredentials || !Provenance::signingAvailable() || !Provenance::canSign(target))
        return;
    const QString ingredient = settings.preferJPEGOfPair && photo.companionJPEG() ? *photo.companionJPEG() : photo.url();
    if (settings.removeLocation && Provenance::hasCredentials(ingredient))
        throw Failure::credentials(target, locationInCredentials);
    try {
        Provenance::sign(target, ingredient, declaredEdits(photo, settings, picture.size(), iptc, target), appVersion());
    } catch (const std::exception &error) {
        throw Failure::credentials(target, QString::fromUtf8(error.what()));
    }
}

} // namespace Exporter
