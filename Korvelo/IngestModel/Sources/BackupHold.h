#pragma once

#include <memory>

class BackupQueue;

// One ingest's hold on the backup queue: taken when made, given back exactly once, by
// release() or at the latest when the hold is destroyed. The run's end owns it, not the
// window, so closing a window mid-run cannot leave the queue held, and one ingest's end
// never gives back another's hold.
class BackupHold
{
public:
    explicit BackupHold(std::shared_ptr<BackupQueue> queue);
    ~BackupHold();
    BackupHold(const BackupHold &) = delete;
    BackupHold &operator=(const BackupHold &) = delete;

    void release();

private:
    std::shared_ptr<BackupQueue> m_queue; // none once released
};
