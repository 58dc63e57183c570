#include "KorveloCore/Analysis/Engines/ModelFiles.h"

#include "Platform/Process/InstalledResources.h"

#include <QDir>
#include <QFileInfo>

namespace ModelFiles {

namespace {

constexpr int parentsSearched = 5;

// The running executable's own folder, known without an application object too (the face
// check runs without one) and whatever folder the program was started in.
QString executableFolder()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

QString find(const char *environmentVariable, const QString &relativePath)
{
    if (const QByteArray named = qgetenv(environmentVariable); !named.isEmpty())
        return QFile::decodeName(named);
    const QString executable = executableFolder();
    QDir folder(executable);
    for (int level = 0; level <= parentsSearched; ++level) {
        if (QFileInfo::exists(folder.filePath(relativePath)))
            return folder.filePath(relativePath);
        if (!folder.cdUp())
            break;
    }
    const QString installed = QDir(InstalledResources::folderBeside(executable)).filePath(relativePath);
    return QFileInfo::exists(installed) ? installed : QString();
}

} // namespace ModelFiles
