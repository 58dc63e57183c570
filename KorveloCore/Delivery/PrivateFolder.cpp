/*
 * Makes a uniquely named folder when constructed and deletes it with its contents when destroyed.
 */
#include "KorveloCore/Delivery/PrivateFolder.h"

#include "Platform/Files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sys/stat.h>

#include <cerrno>

PrivateFolder::PrivateFolder(const QString &prefix)
    : m_path(QDir::tempPath() + QLatin1Char('/') + prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    // Throwing here means the destructor never runs, so a folder that already existed under this
    // name isn't deleted.
    if (::mkdir(QFile::encodeName(m_path).constData(), 0700) != 0)
        throw AtomicFile::failure(m_path, errno);
}

PrivateFolder::~PrivateFolder()
{
    QDir(m_path).removeRecursively();
}
