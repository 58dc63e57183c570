#include "Korvelo/Shell/OpenedPaths.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace OpenedPaths {

Sheets sort(const QStringList &paths)
{
    QStringList folders;
    std::map<QString, QSet<QString>> files; // ordered by folder path
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        const QString standard = QDir::cleanPath(info.absoluteFilePath());
        if (info.isDir()) {
            if (!folders.contains(standard))
                folders.append(standard);
        } else {
            files[QFileInfo(standard).path()].insert(info.canonicalFilePath());
        }
    }
    Sheets sheets;
    for (const QString &folder : folders) {
        if (!files.count(folder))
            sheets.folders.append(folder);
    }
    for (const auto &[folder, selection] : files)
        sheets.files.append({folder, selection});
    return sheets;
}

} // namespace OpenedPaths
