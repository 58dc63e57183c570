/*
 * Finds the sound file under the platform's data folders and starts it without waiting; the
 * signals connected in play() later clean up the player.
 */
#include "Korvelo/Common/TrashSound.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QUrl>

namespace TrashSound {

std::optional<QString> file(const QStringList &dataFolders)
{
    // Folders come first, extensions second: a .wav in an earlier folder wins over an .oga in a
    // later one.
    for (const QString &folder : dataFolders)
        for (const char *extension : {".oga", ".ogg", ".wav"}) {
            const QString path = folder + QStringLiteral("/sounds/freedesktop/stereo/trash-empty") + QLatin1String(extension);
            if (QFileInfo(path).isFile())
                return path;
        }
    return std::nullopt;
}

void play()
{
    const std::optional<QString> sound = file(QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    if (!sound)
        return;
    // The player lives until the sound has played out (or failed), then goes.
    auto *player = new QMediaPlayer(QCoreApplication::instance());
    // A child of the player, so deleting the player takes the output with it.
    auto *output = new QAudioOutput(player);
    player->setAudioOutput(output);
    // Connected before setSource(), so a failure reported while loading is not missed.
    QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            player->deleteLater();
    });
    QObject::connect(player, &QMediaPlayer::errorOccurred, player, [player] { player->deleteLater(); });
    player->setSource(QUrl::fromLocalFile(*sound));
    player->play();
}

} // namespace TrashSound
