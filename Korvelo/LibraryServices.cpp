#include "Korvelo/LibraryServices.h"

#include "KorveloCore/ImageSource.h"
#include "KorveloCore/PSD.h"

#include <QFileInfo>
#include <QSet>

#include <mutex>

namespace {

bool embedsByExtension(const QString &photo)
{
    static const QSet<QString> extensions{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff"),
        QStringLiteral("heic"), QStringLiteral("hif"), QStringLiteral("psd"), QStringLiteral("psb"),
    };
    return extensions.contains(QFileInfo(photo).suffix().toLower());
}

std::optional<QString> packetInside(const QString &photo)
{
    if (PSD::isPSD(photo))
        return PSD::xmp(photo);
    return ImageSource(photo).embeddedXMP();
}

std::mutex servicesLock;

LibraryServices &installed()
{
    static LibraryServices services = LibraryServices::standIns();
    return services;
}

template<typename Function>
void fill(Function &member, const Function &standIn)
{
    if (!member)
        member = standIn;
}

} // namespace

LibraryServices LibraryServices::standIns()
{
    LibraryServices services;
    services.projectFolder = [](const QString &) { return std::optional<QString>(); };
    services.captureDate = [](const QString &) { return std::optional<QDateTime>(); };
    services.gps = [](const QString &) { return std::optional<Position>(); };
    services.waitForQuietPictures = [] {};
    services.embedsMetadata = embedsByExtension;
    services.embeddedXMP = packetInside;
    services.fingerprintCache = Fingerprints::emptyCache;
    services.stacks = Fingerprints::singleStacks;
    services.runningPreparation = [](const QString &) { return std::shared_ptr<Fingerprints::Preparation>(); };
    return services;
}

LibraryServices LibraryServices::current()
{
    const std::scoped_lock lock(servicesLock);
    return installed();
}

void LibraryServices::setCurrent(LibraryServices services)
{
    const LibraryServices standIn = standIns();
    fill(services.projectFolder, standIn.projectFolder);
    fill(services.captureDate, standIn.captureDate);
    fill(services.gps, standIn.gps);
    fill(services.waitForQuietPictures, standIn.waitForQuietPictures);
    fill(services.embedsMetadata, standIn.embedsMetadata);
    fill(services.embeddedXMP, standIn.embeddedXMP);
    fill(services.fingerprintCache, standIn.fingerprintCache);
    fill(services.stacks, standIn.stacks);
    fill(services.runningPreparation, standIn.runningPreparation);
    const std::scoped_lock lock(servicesLock);
    installed() = std::move(services);
}
