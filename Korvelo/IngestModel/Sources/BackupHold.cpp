/*
 * Holds the queue from construction; release() empties the pointer before calling the queue, so a
 * second call does nothing.
 */
#include "Korvelo/IngestModel/Sources/BackupHold.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"

BackupHold::BackupHold(std::shared_ptr<BackupQueue> queue)
    : m_queue(std::move(queue))
{
    m_queue->hold();
}

BackupHold::~BackupHold()
{
    release();
}

void BackupHold::release()
{
    if (const std::shared_ptr<BackupQueue> queue = std::exchange(m_queue, nullptr))
        queue->release();
}
