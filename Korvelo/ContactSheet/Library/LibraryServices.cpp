#include "Korvelo/ContactSheet/Library/LibraryServices.h"

#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Projects/Project.h"

#include <mutex>

namespace {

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
    services.projectFolder = [](const QString &path) -> std::optional<QString> {
        if (const std::optional<Project> project = Project::containing(path))
            return Project::standardised(project->folder);
        return std::nullopt;
    };
    services.captureDate = [](const QString &) { return std::optional<QDateTime>(); };
    services.gps = [](const QString &) { return std::optional<Position>(); };
    services.waitForQuietPictures = PictureTraffic::waitForQuiet;
    services.embedsMetadata = IPTC::embedsMetadata;
    services.embeddedXMP = IPTC::embeddedXMP;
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
