// What the windows count of the plan: new photos and bytes, and files an earlier ingest
// copied.
#include "Korvelo/IngestModel/IngestModel.h"

IngestCount IngestModel::newPhotos() const
{
    IngestCount count;
    for (const SourcePlan &plan : m_plans)
        for (const PlannedCopy &copy : plan.copies)
            count.add(copy.source.url);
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
