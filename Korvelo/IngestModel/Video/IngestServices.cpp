/*
 * Supplies the functions an ingest calls on, filling gaps from the do-nothing set before a new set
 * is installed, so callers can invoke a member without testing it first.
 */
#include "Korvelo/IngestModel/Video/IngestServices.h"

#include "Korvelo/Common/Desktop/InstalledServices.h"

namespace {

using Installed = InstalledServices<IngestServices>;

} // namespace

IngestServices IngestServices::standIns()
{
    IngestServices services;
    services.stackPreparer = [](int, bool) { return std::shared_ptr<StackPreparation>(); };
    // The empty output lets the end of a run take its usual path, with no rolls or files to show.
    services.videoReports = [](const QList<SourcePlan> &, const QHash<QString, quint64> &, const QString &,
                               const std::optional<QString> &, const QDateTime &) { return VideoReport{}; };
    services.peopleScan = [](const Project &) {};
    return services;
}

IngestServices IngestServices::current()
{
    return Installed::current();
}

void IngestServices::setCurrent(IngestServices services)
{
    // Filling comes before the move below, which gives the set away.
    const IngestServices standIn = standIns();
    Installed::fill(services.stackPreparer, standIn.stackPreparer);
    Installed::fill(services.videoReports, standIn.videoReports);
    Installed::fill(services.peopleScan, standIn.peopleScan);
    Installed::install(std::move(services));
}
