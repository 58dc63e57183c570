/*
 * Keeps one process-wide set of service callbacks that can be swapped as a whole. setCurrent()
 * installs a set and current() returns a copy, both under servicesLock, so a caller goes on with
 * the set it got even if another is installed meanwhile. Before the first setCurrent(), callers
 * get callbacks that do nothing.
 */
#include "Korvelo/IngestModel/IngestServices.h"

#include <mutex>

namespace {

std::mutex servicesLock;

IngestServices &installed()
{
    static IngestServices services = IngestServices::standIns();
    return services;
}

template <typename Function>
void fill(Function &member, const Function &standIn)
{
    if (!member)
        member = standIn;
}

} // namespace

IngestServices IngestServices::standIns()
{
    IngestServices services;
    services.stackPreparer = [](int, bool) { return std::shared_ptr<StackPreparation>(); };
    services.videoReports = [](const QList<SourcePlan> &, const QHash<QString, quint64> &, const QString &,
                               const std::optional<QString> &, const QDateTime &) { return VideoReport{}; };
    services.peopleScan = [](const Project &) {};
    return services;
}

IngestServices IngestServices::current()
{
    const std::scoped_lock lock(servicesLock);
    return installed();
}

void IngestServices::setCurrent(IngestServices services)
{
    // Empty members are filled before the set is installed, so a caller of current() needn't test
    // them.
    const IngestServices standIn = standIns();
    fill(services.stackPreparer, standIn.stackPreparer);
    fill(services.videoReports, standIn.videoReports);
    fill(services.peopleScan, standIn.peopleScan);
    const std::scoped_lock lock(servicesLock);
    installed() = std::move(services);
}
