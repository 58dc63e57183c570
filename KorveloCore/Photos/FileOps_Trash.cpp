// Giving photos up: to the Trash, or deleted at once where the user agreed to it.
#include "KorveloCore/Photos/FileOps.h"

#include "Platform/Errors/SystemError.h"
#include "Platform/Files/Trash.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {

// Returns the photos that met a volume without a Trash. Another failure is thrown at once, and
// files moved before it stay in the Trash.
QList<Photo> trash(const QList<Photo> &photos)
{
    QList<Photo> withoutTrash;
    for (const Photo &photo : photos) {
        for (const QString &file : companions(photo, Pairing::both, true)) {
            try {
                Trash::moveToTrash(file);
            } catch (const Trash::Failure &failure) {
                if (!failure.isNoTrash())
                    throw;
                withoutTrash.append(photo);
                // Leaves this photo's remaining files alone, so it is listed only once.
                break;
            }
        }
    }
    return withoutTrash;
}

bool isNoTrash(const std::exception &error)
{
    const auto *failure = dynamic_cast<const Trash::Failure *>(&error);
    // The cast gives null for an exception of another type, which makes the answer false.
    return failure && failure->isNoTrash();
}

void deleteImmediately(const QList<Photo> &photos)
{
    for (const Photo &photo : photos) {
        for (const QString &file : companions(photo, Pairing::both, true)) {
            const QByteArray path = QFile::encodeName(file);
            struct stat info;
            // Looks at a link itself, not its target, as unlink does, so a dangling link is still
            // removed.
            if (::lstat(path.constData(), &info) != 0)
                continue; // gone already
            if (::unlink(path.constData()) != 0)
                throw Failure::failed(file, SystemError::describe(errno));
        }
    }
}

} // namespace FileOps
