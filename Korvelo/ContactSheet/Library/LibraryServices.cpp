/*
 * Supplies the functions through which a Library reaches projects, metadata, picture loading and
 * photo analysis. standIns() builds a complete set, useCaptureTools() replaces two readers in a
 * set the caller holds, and setCurrent() fills the gaps before installing it. To take effect,
 * useCaptureTools() must therefore run before the set is handed to setCurrent(), which takes it by
 * value.
 */
#include "Korvelo/ContactSheet/Library/LibraryServices.h"

#include "Korvelo/Common/Desktop/InstalledServices.h"
#include "Korvelo/ContactSheet/Pictures/PictureTraffic.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Tools.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Projects/Project.h"

namespace {

using Installed = InstalledServices<LibraryServices>;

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
    services.ownPacket = XMP::ownPacket;
    services.fingerprintCache = Fingerprints::emptyCache;
    services.stacks = Fingerprints::singleStacks;
    // A null preparation means none is running, so LibraryStacks::start() goes straight to its own
    // run.
    services.runningPreparation = [](const QString &) { return std::shared_ptr<Fingerprints::Preparation>(); };
    return services;
}

void LibraryServices::useCaptureTools()
{
    captureDate = Tools::captureDate;
    // Tools has a position type of its own, so the fields are carried over one by one; no position
    // stays none.
    gps = [](const QString &xmp) -> std::optional<Position> {
        const std::optional<Tools::Position> position = Tools::gps(xmp);
        return position ? std::optional(Position{position->lat, position->lon}) : std::nullopt;
    };
}

LibraryServices LibraryServices::current()
{
    return Installed::current();
}

void LibraryServices::setCurrent(LibraryServices services)
{
    const LibraryServices standIn = standIns();
    Installed::fill(services.projectFolder, standIn.projectFolder);
    Installed::fill(services.captureDate, standIn.captureDate);
    Installed::fill(services.gps, standIn.gps);
    Installed::fill(services.waitForQuietPictures, standIn.waitForQuietPictures);
    Installed::fill(services.embedsMetadata, standIn.embedsMetadata);
    Installed::fill(services.embeddedXMP, standIn.embeddedXMP);
    Installed::fill(services.ownPacket, standIn.ownPacket);
    Installed::fill(services.fingerprintCache, standIn.fingerprintCache);
    Installed::fill(services.stacks, standIn.stacks);
    Installed::fill(services.runningPreparation, standIn.runningPreparation);
    Installed::install(std::move(services));
}
