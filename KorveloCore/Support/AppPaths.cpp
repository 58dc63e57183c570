#include "KorveloCore/Support/AppPaths.h"

#include "Platform/Settings/Defaults.h"
#include "Platform/Files/ExclusiveRename.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace AppPaths {

namespace {

const QString migratedKey = QStringLiteral("migratedFromTavrin");

const char *const migratedKeys[] = {
    "cullMode",        "lastFolder",    "bestFaceOnTop", "zoomAmount",          "stackPanelHidden",
    "ingestTemplate", "ingestPrimary", "ingestBackup",  "ingestPrepareStacks",
};

// Anything at all under the name, a dangling link included.
bool occupied(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString resolveSupport(const QString &dataFolder)
{
    const QString current = dataFolder + QStringLiteral("/Korvelo");
    const QString earlier = dataFolder + QStringLiteral("/Tavrin");
    if (!occupied(current) && occupied(earlier)) {
        // Never over a "Korvelo" that appeared meanwhile. A failed move leaves the old
        // folder where it was; keepers then start afresh in the new one, and the user's old
        // files are still there to be found.
        ExclusiveRename::rename(earlier, current);
    }
    return current;
}

QString support()
{
    static const QString folder = resolveSupport(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return folder;
}

void migrateDefaults()
{
    const QString earlierFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1Char('/') + QLatin1String(earlierEditionSuite) + QStringLiteral("/Defaults.json");
    migrateDefaults(Defaults::standard(), earlierFile);
}

void migrateDefaults(Defaults &current, const QString &earlierFile)
{
    if (current.boolValue(migratedKey).value_or(false))
        return;
    if (!QFile(earlierFile).open(QIODevice::ReadOnly))
        return;
    const Defaults earlier(earlierFile);
    for (const char *key : migratedKeys) {
        const QString name = QLatin1String(key);
        if (!current.contains(name) && earlier.contains(name))
            current.setValue(name, earlier.value(name));
    }
    current.setValue(migratedKey, true);
}

} // namespace AppPaths
