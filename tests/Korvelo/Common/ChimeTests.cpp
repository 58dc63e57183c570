/*
 * Checks how a sound's name becomes a file and how files are handed to the player. Chime::file
 * looks a name up in the given folders, while Chime::play passes what it finds to a player that
 * tests can replace. The last test decodes an installed sound without playing it.
 */
#include "Korvelo/Common/Desktop/Chime.h"
#include "tests/support/Wait.h"

#include <QAudioDecoder>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class ChimeTest : public testing::Test
{
protected:
    // The player set by a test captures that test's local list by reference, so it must be gone
    // before another sound is played.
    void TearDown() override { Chime::setPlayer({}); }

    QString themeFile(const QString &name)
    {
        const QString stereo = m_theme.path() + "/sounds/freedesktop/stereo";
        QDir().mkpath(stereo);
        // Opening for writing creates an empty file, which is enough for a lookup by name.
        QFile(stereo + "/" + name).open(QIODevice::WriteOnly);
        return stereo + "/" + name;
    }

    QTemporaryDir m_empty;
    QTemporaryDir m_theme;
};

} // namespace

TEST_F(ChimeTest, namesFindTheirThemeSoundsAndPathsStandForThemselves)
{
    const QString complete = themeFile("complete.oga");
    const QString warning = themeFile("dialog-warning.oga");
    const QString trash = themeFile("trash-empty.ogg");
    // The empty folder comes first, so a lookup has to go on to the next folder when the first has
    // no such sound.
    const QStringList folders{m_empty.path(), m_theme.path()};
    struct Row
    {
        const char *name;
        QString asked;
        std::optional<QString> found;
    } rows[] = {
        {"the end of an ingest", Chime::glass, complete},
        {"an incomplete ingest", Chime::basso, warning},
        {"the Trash, in another container", Chime::trash, trash},
        {"a name the theme lacks", "Submarine", std::nullopt},
        {"a path, unchanged and without extension added", complete, complete},
        {"a path that is not there", m_theme.path() + "/Glass.aiff", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Chime::file(row.asked, folders), row.found) << row.name;
}

TEST_F(ChimeTest, soundsStartInTheOrderAskedAndAMissingOneIsSkipped)
{
    // play() takes no list of folders, so the sounds are put in the user's own data folder for it
    // to find.
    const QString sounds = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString stereo = sounds + "/sounds/freedesktop/stereo";
    QDir().mkpath(stereo);
    QFile(stereo + "/complete.oga").open(QIODevice::WriteOnly);
    QFile(stereo + "/dialog-warning.oga").open(QIODevice::WriteOnly);

    QStringList played;
    Chime::setPlayer([&](const QString &file) { played.append(file); });
    // Four are asked for and "Submarine" has no file, so three are played. The repeated one stays
    // in twice: repeats aren't merged.
    for (const QString &name : {Chime::basso, QStringLiteral("Submarine"), Chime::glass, Chime::glass})
        Chime::play(name);
    // Sounds may start after play() has returned, so the list is awaited before its order is
    // compared.
    ASSERT_TRUE(Wait::until([&] { return played.size() == 3; }));
    EXPECT_EQ(played, (QStringList{stereo + "/dialog-warning.oga", stereo + "/complete.oga", stereo + "/complete.oga"}));
}

// The installed theme's sound is real audio the multimedia framework decodes: what the
// player is handed is playable, even where no audio device exists to play it.
TEST_F(ChimeTest, theInstalledEndOfIngestSoundDecodes)
{
    const std::optional<QString> sound = Chime::file(Chime::glass, {"/usr/share"});
    ASSERT_TRUE(sound) << "sound-theme-freedesktop is not installed";
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(*sound));
    qint64 frames = 0;
    bool ended = false;
    // Counts the audio frames of the buffers as they are read from the decoder.
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] { frames += decoder.read().frameCount(); });
    QObject::connect(&decoder, &QAudioDecoder::finished, [&] { ended = true; });
    // An error ends the wait as well, so a sound that can't be decoded fails at once and not after
    // 30 seconds.
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] { ended = true; });
    decoder.start();
    ASSERT_TRUE(Wait::until([&] { return ended; }, std::chrono::seconds(30)));
    EXPECT_EQ(decoder.error(), QAudioDecoder::NoError) << decoder.errorString().toStdString();
    // Decoding that ends without an error but gives hardly any audio must fail too.
    EXPECT_GT(frames, 1000);
}
