#include "Korvelo/Shell/CopiesAtQuit.h"

#include "KorveloCore/Ingest/IngestRun.h"
#include "Platform/Threads/OperationQueue.h"

bool CopiesAtQuit::end(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // The cards first: their copies not begun are skipped, so their queues empty.
    const bool cards = IngestRun::cancelAll(limit);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return OperationQueue::finishEveryQueue(std::max(left, std::chrono::milliseconds(0))) && cards;
}
