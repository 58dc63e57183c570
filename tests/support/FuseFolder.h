#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <thread>

struct fuse;

// An empty folder served by a file system of the test's own (FUSE), for states no real
// file system gives on demand, even to root: a folder that refuses to be read, and one
// whose listing blocks until the test lets it go. The file system answers on threads of
// its own, so a stat of the folder never waits behind a blocked listing. Mounting needs
// root (or fusermount3); where the machine refuses, isMounted() is false and reason() says
// why, for GTEST_SKIP. Unmounted when destroyed, a blocked listing let go first.
class FuseFolder
{
public:
    enum class Kind {
        // Opening or listing it fails with EACCES, and access() says it can't be read.
        refusing,
        // Listing it waits until release(); it then lists nothing.
        blockingListing,
    };

    explicit FuseFolder(Kind kind);
    ~FuseFolder();
    FuseFolder(const FuseFolder &) = delete;
    FuseFolder &operator=(const FuseFolder &) = delete;

    bool isMounted() const { return m_fuse != nullptr; }
    const QString &reason() const { return m_reason; }
    QString path() const { return m_mountPoint.path(); }

    // Waits until a listing is held; false when none came within `timeout`.
    bool waitUntilListingHeld(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Lets every held listing, and every later one, go on.
    void release();
    // The threads (kernel thread ids) that have opened or listed the folder so far.
    QList<pid_t> readers() const;

    struct State;

private:
    QTemporaryDir m_mountPoint;
    std::shared_ptr<State> m_state;
    struct fuse *m_fuse = nullptr;
    std::thread m_loop;
    QString m_reason;
};
