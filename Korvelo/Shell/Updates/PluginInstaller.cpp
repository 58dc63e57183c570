/*
 * Copies the plug-in folder shipped with the program into Lightroom's modules folder and reports
 * the outcome as a line of text. installIfNeeded() leaves early when there is nothing to install,
 * when the plug-in was added from elsewhere, when there is no modules folder or when the installed
 * copy matches. Otherwise the helpers copy, swap and clean up, throwing Failure when a step fails.
 * restartAlert() reads the returned text, so the two have to be changed together.
 */
#include "Korvelo/Shell/Updates/PluginInstaller.h"

#include "KorveloCore/ContentCredentials/Provenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace PluginInstaller {

namespace {

// Thrown by the helpers below and caught in installIfNeeded(), which puts the reason into its
// result.
struct Failure
{
    QString reason;
};

std::optional<QStringList> sortedNames(const QString &folder)
{
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir() || !dir.isReadable())
        return std::nullopt;
    QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Sorted so that two folders with the same names give equal lists, whatever order the file
    // system returns.
    std::sort(names.begin(), names.end());
    return names;
}

// A folder (or anything else that can't be read as bytes) gives none.
std::optional<QByteArray> bytesOf(const QString &path)
{
    if (QFileInfo(path).isDir())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// An item that is a symbolic link is removed as a link: the folder it points to may be
// the user's own copy of the plug-in.
void removeItem(const QString &path)
{
    const QFileInfo item(path);
    // exists() follows links, so it is false for a link whose target is gone; isSymLink() makes
    // sure such a link is removed too.
    if (!item.exists() && !item.isSymLink())
        return;
    const bool removed = item.isDir() && !item.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed)
        throw Failure{QObject::tr("couldn't remove the old copy at %1").arg(path)};
}

void copyFolder(const QString &source, const QString &target)
{
    if (!QDir().mkdir(target))
        throw Failure{QObject::tr("couldn't make the folder %1").arg(target)};
    for (const QString &name : sortedNames(source).value_or(QStringList())) {
        const QString from = source + u'/' + name;
        const QString to = target + u'/' + name;
        if (QFileInfo(from).isDir())
            copyFolder(from, to);
        else if (!QFile::copy(from, to))
            throw Failure{QObject::tr("couldn't copy %1 to %2").arg(from, to)};
    }
}

// Copied beside the target under a hidden name first and renamed into place, so a copy
// cut short never looks like an installed plug-in.
void install(const QString &shipped, const QString &modules, const QString &installed)
{
    if (!QDir().mkpath(modules))
        throw Failure{QObject::tr("couldn't make the folder %1").arg(modules)};
    const QString partial = modules + QStringLiteral("/.") + pluginName + QStringLiteral(".partial");
    // A leftover from a run cut short would make the mkdir() in copyFolder() fail.
    removeItem(partial);
    try {
        copyFolder(shipped, partial);
    } catch (const Failure &) {
        QDir(partial).removeRecursively();
        throw;
    }
    // Removed only now that the copy is complete, so a failed copy leaves the old plug-in in
    // place. It has to go before the rename, which doesn't replace an existing folder.
    removeItem(installed);
    if (!QDir().rename(partial, installed)) {
        QDir(partial).removeRecursively();
        throw Failure{QObject::tr("couldn't move the plug-in into %1").arg(modules)};
    }
}

} // namespace

std::optional<QString> shippedPlugin()
{
    const QString path = QDir(Provenance::resourceFolder()).filePath(pluginName);
    if (!QFileInfo(path).isDir())
        return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
}

QString installIfNeeded()
{
    return installIfNeeded(shippedPlugin(), LightroomClassic::onThisMachine());
}

QString installIfNeeded(const std::optional<QString> &shipped, const LightroomClassic &lightroom)
{
    if (!shipped)
        return QStringLiteral("no plug-in in the app");
    const QString added = lightroom.addedPluginPaths();
    const std::optional<QString> modules = lightroom.modulesFolder();
    // With a modules folder "/m", the plug-in's name found but "/m" absent from the added paths
    // means a copy added from elsewhere, which is left alone. With "/m" among them the checks go
    // on, so that copy can still be updated.
    if (added.contains(pluginName) && (!modules || !added.contains(*modules)))
        return QStringLiteral("already added in Lightroom's Plug-in Manager");
    if (!modules)
        return QStringLiteral("couldn't install: ") + lightroom.noModulesFolderReason;
    const QString installed = *modules + u'/' + pluginName;
    if (isUpToDate(*shipped, installed))
        return QStringLiteral("up to date");
    try {
        install(*shipped, *modules, installed);
    } catch (const Failure &failure) {
        return QStringLiteral("couldn't install: ") + failure.reason;
    }
    // restartAlert() looks for "installed" at the start of this text; "couldn't install: ..."
    // doesn't match.
    return QStringLiteral("installed to ") + installed;
}

bool isUpToDate(const QString &source, const QString &target)
{
    const std::optional<QStringList> sourceNames = sortedNames(source);
    const std::optional<QStringList> targetNames = sortedNames(target);
    // A target that doesn't exist yet has no list, so it is not up to date and a first install
    // goes ahead.
    if (!sourceNames || !targetNames || *sourceNames != *targetNames)
        return false;
    return std::all_of(sourceNames->begin(), sourceNames->end(), [&](const QString &name) {
        return bytesOf(source + u'/' + name) == bytesOf(target + u'/' + name);
    });
}

std::optional<Alert> restartAlert(const QString &result, bool lightroomRunning)
{
    if (!result.startsWith(QLatin1String("installed")) || !lightroomRunning)
        return std::nullopt;
    return Alert{QObject::tr("Restart Lightroom to use the Korvelo plug-in"),
                 QObject::tr("The plug-in is installed, but Lightroom only loads plug-ins when it starts. Quit Lightroom and open it "
                             "again once."),
                 {QObject::tr("OK")}};
}

} // namespace PluginInstaller
