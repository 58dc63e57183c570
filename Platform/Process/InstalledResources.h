#pragma once

#include <QDir>
#include <QString>

// Where an installed program keeps its resources and models: share/korvelo beside the
// folder of its executable (/usr/share/korvelo for /usr/bin/korvelo). Header only: the
// modules loaded on first use, which need nothing of the program, look there too.
namespace InstalledResources {

inline QString folderBeside(const QString &executableFolder)
{
    return QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral("../share/korvelo")));
}

} // namespace InstalledResources
