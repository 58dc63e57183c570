#include "KorveloCore/Analysis/Engines/ModelFiles.h"

#include "Platform/InstalledResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ModelFiles {

namespace {

constexpr int parentsSearched = 5;

QString executableFolder()
{
    const QStringList arguments = QCoreApplication::arguments();
    const QString program = arguments.isEmpty() ? QStringLiteral(".") : arguments.first();
    const QString resolved = QFileInfo(program).canonicalFilePath();
    return QFileInfo(resolved.isEmpty() ? QFileInfo(program).absoluteFilePath() : resolved).absolutePath();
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
