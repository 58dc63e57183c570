#include "KorveloCore/Ingest/MovedCopies.h"

#include "KorveloCore/Ingest/CopyDigests.h"

#include <QDirIterator>

MovedCopies::MovedCopies(QStringList folders)
    : m_folders(std::move(folders))
{
}

std::optional<QString> MovedCopies::find(std::int64_t size, const QString &digest)
{
    if (digest.isEmpty())
        return std::nullopt;
    for (const QString &candidate : bySize().values(size)) {
        if (CopyDigests::sha256(candidate) == digest)
            return candidate;
    }
    return std::nullopt;
}

const QMultiHash<std::int64_t, QString> &MovedCopies::bySize()
{
    if (m_bySize)
        return *m_bySize;
    m_bySize.emplace();
    // Links are left out, as everywhere a copy is looked for: a link's bytes are wherever
    // it points, for as long as it points there.
    const QDir::Filters regular = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    for (const QString &folder : m_folders) {
        // An empty path would list the working folder.
        if (folder.isEmpty())
            continue;
        for (QDirIterator files(folder, regular, QDirIterator::Subdirectories); files.hasNext();) {
            files.next();
            m_bySize->insert(files.fileInfo().size(), files.filePath());
        }
    }
    return *m_bySize;
}
