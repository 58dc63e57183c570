// Chime's sounds through Qt Multimedia's player on the default output device, inside the
// multimedia module.
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QUrl>

// The module's entry point for Chime::play, on the main thread: the player lives until
// the sound has played out (or failed), then goes.
extern "C" void korveloPlayChime(const QString &path)
{
    auto *media = new QMediaPlayer(QCoreApplication::instance());
    auto *output = new QAudioOutput(media);
    media->setAudioOutput(output);
    QObject::connect(media, &QMediaPlayer::mediaStatusChanged, media, [media](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            media->deleteLater();
    });
    QObject::connect(media, &QMediaPlayer::errorOccurred, media, [media] { media->deleteLater(); });
    media->setSource(QUrl::fromLocalFile(path));
    media->play();
}
