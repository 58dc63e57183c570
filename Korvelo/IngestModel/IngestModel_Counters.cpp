// What the windows count of the plan: new photos and bytes, and files an earlier ingest
// copied.
#include "Korvelo/IngestModel/IngestModel.h"

#include <QFileInfo>

#include <algorithm>

int IngestModel::newPhotos() const
{
    int count = 0;
    for (const SourcePlan &plan : m_plans)
        count += int(std::count_if(plan.copies.cbegin(), plan.copies.cend(), [](const PlannedCopy &copy) {
            // Sidecars travel with their photos.
            return QFileInfo(copy.source.url).suffix().toLower() != QLatin1String("xmp");
        }));
    return count;
}

qint64 IngestModel::newBytes() const
{
    qint64 bytes = 0;
    for (const SourcePlan &plan : m_plans)
        bytes += plan.bytes();
    return bytes;
}

int IngestModel::alreadyCopied() const
{
    int count = 0;
    for (const SourcePlan &plan : m_plans)
        count += plan.alreadyCopied;
    return count;
}
