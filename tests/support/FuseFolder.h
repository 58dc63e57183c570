#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <thread>

struct fuse;

// A folder served by a file system of the test's own (FUSE), for states no real file
// system gives on demand, even to root: a folder that refuses to be read, one whose
// listing blocks until the test lets it go, and one whose files stop answering past their
// first bytes (a card reader that fails halfway through a photo). The file system
// answers on threads of its own, so a stat of the folder never waits behind a blocked
// listing or read. Mounting needs root (or fusermount3); where the machine refuses,
// isMounted() is false and reason() says why, for GTEST_SKIP. Unmounted when destroyed, a
// blocked listing or read let go first.
class FuseFolder
{
public:
    enum class Kind {
        // Opening or listing it fails with EACCES, and access() says it can't be read.
        refusing,
        // Listing it waits until release(); it then lists nothing.
        blockingListing,
        // It holds the files it is given; a read of one that begins past its first
        // `answeredBytes` (beyond a photo's metadata, into its picture) waits until release().
        stallingReads,
    };
    static constexpr qint64 answeredBytes = 64 * 1024;

    // `files`: the folder's files by name, for stallingReads.
    explicit FuseFolder(Kind kind, const QMap<QString, QByteArray> &files = {});
    ~FuseFolder();
    FuseFolder(const FuseFolder &) = delete;
    FuseFolder &operator=(const FuseFolder &) = delete;

    bool isMounted() const { return m_fuse != nullptr; }
    const QString &reason() const { return m_reason; }
    QString path() const { return m_mountPoint.path(); }

    // Waits until a listing is held; false when none came within `timeout`.
    bool waitUntilListingHeld(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Lets every held listing or read, and every later one, go on.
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
