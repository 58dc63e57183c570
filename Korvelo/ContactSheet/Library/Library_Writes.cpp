// What every write job of a sheet shares: where safety copies go, the written-file hook,
// the failure report, the orientation and crop edits of one photo, and the tools'
// operations, which run on the same queue so they see every change made before them.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Threads/MainThread.h"

const QString &Library::backupRoot()
{
    static const QString root = AppPaths::support() + QStringLiteral("/Sidecar backups");
    return root;
}

void Library::setOnSidecarWritten(std::function<void(const QString &file)> hook)
{
    const std::scoped_lock lock(m_sidecarHook->lock);
    m_sidecarHook->call = std::move(hook);
}

void Library::JobLink::written(const QString &file) const
{
    // expired(), not lock(): a job must never hold the last reference, or the Library
    // would be destroyed on its own queue, which then waits for itself.
    if (library.expired())
        return;
    std::function<void(const QString &)> call;
    {
        const std::scoped_lock lock(hook->lock);
        call = hook->call;
    }
    if (call)
        call(file);
}

void Library::JobLink::failed(const QString &message) const
{
    MainThread::post([library = library, message] {
        const std::shared_ptr<Library> self = library.lock();
        if (self && self->onError)
            self->onError(message);
    });
}

QString Library::failureLine(const Photo &photo, const std::exception &error)
{
    const QString named = photo.name() + QStringLiteral(": ");
    const QString message = QString::fromUtf8(error.what());
    // The core names the file where the error arises; said twice, the line reads as two files.
    return message.startsWith(named) ? message : named + message;
}

void Library::queuePictureEdit(const Photo &photo, PictureEdit edit)
{
    m_writes.async([photo, edit = std::move(edit), link = jobLink()] {
        try {
            if (edit.rewrite) {
                edit.rewrite();
                link.written(photo.url());
                if (edit.rewritten) {
                    MainThread::post([library = link.library, rewritten = edit.rewritten] {
                        if (!library.expired())
                            rewritten();
                    });
                }
                return;
            }
            // Under the engine's write lock, from the sidecar as it is now: only this one
            // value changes, whatever another sheet or program wrote meanwhile.
            XMP::rewriteSidecar(photo.sidecar(), backupRoot(), [&](const std::optional<QString> &old) {
                return edit.patch(old ? *old : XMP::newSidecar(photo.url()));
            });
            link.written(photo.sidecar());
        } catch (const std::exception &error) {
            link.failed(edit.failure + failureLine(photo, error));
        }
    });
}

void Library::perform(const QList<int> &positions, Operation operation, Failures done)
{
    performBatch(
        positions,
        [operation = std::move(operation)](const QList<Photo> &photos) {
            QStringList failures;
            for (const Photo &photo : photos) {
                try {
                    operation(photo);
                } catch (const std::exception &error) {
                    failures.append(failureLine(photo, error));
                }
            }
            return failures;
        },
        std::move(done));
}

void Library::performBatch(const QList<int> &positions, BatchOperation operation, Failures done)
{
    waitForMetadata();
    QList<Photo> photos;
    photos.reserve(positions.size());
    for (int position : positions)
        photos.append(m_photos.at(position));
    m_writes.async([photos = std::move(photos), operation = std::move(operation), done = std::move(done)] {
        const QStringList failures = operation(photos);
        MainThread::post([done, failures] {
            if (done)
                done(failures);
        });
    });
}
