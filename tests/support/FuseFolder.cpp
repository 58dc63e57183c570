// The high-level libfuse interface is enough here: one folder and its files, answered from
// memory.
#define FUSE_USE_VERSION 31
#include "tests/support/FuseFolder.h"

#include <QFile>
#include <QList>

#include <fuse.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

struct FuseFolder::State
{
    Kind kind;
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    bool released = false;
    int held = 0;
    QList<pid_t> readers;
    QMap<QByteArray, QByteArray> files; // by path, "/" and the name
};

namespace {

// A held listing gives up after this long, so a test that never releases still ends.
constexpr auto longestHold = std::chrono::seconds(30);

FuseFolder::State &state()
{
    return *static_cast<FuseFolder::State *>(fuse_get_context()->private_data);
}

bool isRoot(const char *path)
{
    return std::strcmp(path, "/") == 0;
}

// The caller's kernel thread id, which FUSE passes with every request.
void noteReader(FuseFolder::State &s)
{
    const std::scoped_lock guard(s.lock);
    s.readers.append(fuse_get_context()->pid);
}

// Until release(), bounded by the longest hold.
void holdUntilReleased(FuseFolder::State &s, std::unique_lock<std::mutex> &guard)
{
    s.changed.wait_for(guard, longestHold, [&] { return s.released; });
}

int getAttributes(const char *path, struct stat *attributes, fuse_file_info *)
{
    std::memset(attributes, 0, sizeof *attributes);
    if (const auto file = state().files.constFind(path); file != state().files.cend()) {
        attributes->st_mode = S_IFREG | 0644;
        attributes->st_nlink = 1;
        attributes->st_size = file->size();
        return 0;
    }
    if (!isRoot(path))
        return -ENOENT;
    const bool refusing = state().kind == FuseFolder::Kind::refusing;
    attributes->st_mode = S_IFDIR | (refusing ? 0000 : 0755);
    attributes->st_nlink = 2;
    return 0;
}

// Without "default_permissions" the kernel leaves every check to the file system, root's
// included.
int checkAccess(const char *, int)
{
    return state().kind == FuseFolder::Kind::refusing ? -EACCES : 0;
}

int openFolder(const char *path, fuse_file_info *)
{
    FuseFolder::State &s = state();
    noteReader(s);
    if (!isRoot(path))
        return -ENOENT;
    return s.kind == FuseFolder::Kind::refusing ? -EACCES : 0;
}

int listFolder(const char *path, void *buffer, fuse_fill_dir_t fill, off_t, fuse_file_info *, fuse_readdir_flags)
{
    FuseFolder::State &s = state();
    noteReader(s);
    if (!isRoot(path))
        return -ENOENT;
    if (s.kind == FuseFolder::Kind::refusing)
        return -EACCES;
    if (s.kind == FuseFolder::Kind::blockingListing) {
        std::unique_lock guard(s.lock);
        ++s.held;
        s.changed.notify_all();
        holdUntilReleased(s, guard);
        --s.held;
    }
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (auto file = s.files.cbegin(); file != s.files.cend(); ++file)
        fill(buffer, file.key().constData() + 1, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

// The files are for reading only, as on a locked card.
int openFile(const char *path, fuse_file_info *info)
{
    if (!state().files.contains(path))
        return -ENOENT;
    return (info->flags & O_ACCMODE) == O_RDONLY ? 0 : -EROFS;
}

int readFile(const char *path, char *buffer, size_t size, off_t offset, fuse_file_info *)
{
    FuseFolder::State &s = state();
    const auto file = s.files.constFind(path);
    if (file == s.files.cend())
        return -ENOENT;
    if (offset >= FuseFolder::answeredBytes) {
        std::unique_lock guard(s.lock);
        holdUntilReleased(s, guard);
    }
    if (offset >= file->size())
        return 0;
    const qsizetype length = std::min<qsizetype>(qsizetype(size), file->size() - qsizetype(offset));
    std::memcpy(buffer, file->constData() + offset, size_t(length));
    return int(length);
}

fuse_operations operations()
{
    fuse_operations ops{};
    ops.getattr = getAttributes;
    ops.access = checkAccess;
    ops.opendir = openFolder;
    ops.readdir = listFolder;
    ops.open = openFile;
    ops.read = readFile;
    return ops;
}

} // namespace

FuseFolder::FuseFolder(Kind kind, const QMap<QString, QByteArray> &files)
    : m_state(std::make_shared<State>())
{
    m_state->kind = kind;
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        m_state->files.insert(QByteArrayLiteral("/") + QFile::encodeName(file.key()), file.value());
    static const fuse_operations ops = operations();
    fuse_args args = FUSE_ARGS_INIT(0, nullptr);
    fuse_opt_add_arg(&args, "korvelo-tests");
    m_fuse = fuse_new(&args, &ops, sizeof ops, m_state.get());
    fuse_opt_free_args(&args);
    if (!m_fuse) {
        m_reason = QStringLiteral("fuse_new refused");
        return;
    }
    if (fuse_mount(m_fuse, m_mountPoint.path().toLocal8Bit().constData()) != 0) {
        fuse_destroy(m_fuse);
        m_fuse = nullptr;
        m_reason = QStringLiteral("mounting a FUSE file system was refused; these tests need root or fusermount3");
        return;
    }
    // Threads of its own: a held listing must not hold a stat of the folder.
    m_loop = std::thread([f = m_fuse] { fuse_loop_mt(f, 0); });
}

FuseFolder::~FuseFolder()
{
    if (!m_fuse)
        return;
    release();
    fuse_exit(m_fuse);
    // The loop's threads wait in a read of the FUSE device, which the unmount ends.
    fuse_unmount(m_fuse);
    m_loop.join();
    fuse_destroy(m_fuse);
}

bool FuseFolder::waitUntilListingHeld(std::chrono::milliseconds timeout) const
{
    std::unique_lock guard(m_state->lock);
    return m_state->changed.wait_for(guard, timeout, [&] { return m_state->held > 0; });
}

void FuseFolder::release()
{
    const std::scoped_lock guard(m_state->lock);
    m_state->released = true;
    m_state->changed.notify_all();
}

QList<pid_t> FuseFolder::readers() const
{
    const std::scoped_lock guard(m_state->lock);
    return m_state->readers;
}
