#include "Korvelo/Common/Desktop/Chime.h"

#include "Platform/Process/LazyModule.h"
#include "Platform/Threads/MainThread.h"

#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace Chime {

namespace {

// Main thread only, like everything below.
Player &player()
{
    static Player player;
    return player;
}

QString themeName(const QString &name)
{
    if (name == glass)
        return QStringLiteral("complete");
    if (name == basso)
        return QStringLiteral("dialog-warning");
    return name;
}

// Resolved once per name: the theme does not change while the program runs. A name that
// found no file is looked up again next time, in case the theme was installed meanwhile.
std::optional<QString> cachedFile(const QString &name)
{
    static QHash<QString, QString> files;
    if (const auto found = files.constFind(name); found != files.cend())
        return *found;
    const std::optional<QString> path = file(name, QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    if (path)
        files.insert(name, *path);
    return path;
}

// Qt Multimedia brings a dozen libraries no launch needs: the player lives in the
// multimedia module (LazyModule), loaded with the first sound.
void playFile(const QString &path)
{
    static const auto play = LazyModule::function<void(const QString &path)>("korvelo-multimedia", "korveloPlayChime");
    if (play)
        play(path);
}

} // namespace

std::optional<QString> file(const QString &name, const QStringList &dataFolders)
{
    if (name.startsWith(QLatin1Char('/')))
        return QFileInfo(name).isFile() ? std::optional<QString>(name) : std::nullopt;
    const QString sound = themeName(name);
    for (const QString &folder : dataFolders)
        for (const char *extension : {".oga", ".ogg", ".wav"}) {
            const QString path = folder + QStringLiteral("/sounds/freedesktop/stereo/") + sound + QLatin1String(extension);
            if (QFileInfo(path).isFile())
                return path;
        }
    return std::nullopt;
}

void play(const QString &name)
{
    MainThread::post([name] {
        const std::optional<QString> path = cachedFile(name);
        if (!path)
            return;
        if (player())
            player()(*path);
        else
            playFile(*path);
    });
}

void setPlayer(Player replacement)
{
    player() = std::move(replacement);
}

} // namespace Chime
