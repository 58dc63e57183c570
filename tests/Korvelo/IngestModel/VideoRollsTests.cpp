/*
 * Checks that the settings builder gives a roll folder to each card with clips and none to a card
 * of photos. A simple fake replaces the video ingest, so the expected path follows from rules
 * shown here: the builder asks it which files are clips, then for a letter, a card key, a roll and
 * a camera folder. With no video ingest given, the settings have no roll function and no registry.
 */
#include "Korvelo/IngestModel/IngestSettingsBuilder.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/VideoRollsProject.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the video ingest: clips are the MP4 files of a card, cameras get letters
// in order of first use and each card a numbered roll.
class FakeVideoRolls : public VideoRolls
{
public:
    // Both lists only grow and an entry's position is its number, so asking again for a known
    // camera or card gives the same answer.
    class Registry : public VideoRolls::Registry
    {
    public:
        QString letter(const QString &camera) override
        {
            if (!cameras.contains(camera))
                cameras.append(camera);
            // The sum is wider than a character, hence the cast. The second camera, at index 1,
            // gets B.
            return QString(QChar(char16_t(u'A' + cameras.indexOf(camera))));
        }
        QString roll(const QString &cardKey, const QString &letter) override
        {
            if (!rolls.contains(cardKey))
                rolls.append(cardKey);
            // Counts cards over all cameras and pads to three digits: if the second card is the
            // first of camera B, it becomes B002.
            return letter + QStringLiteral("%1").arg(rolls.indexOf(cardKey) + 1, 3, 10, QLatin1Char('0'));
        }
        bool reserve(const QString &) const override { return true; }
        QStringList cameras;
        QStringList rolls;
    };

    QSet<QString> videoFiles(const QList<SourceFile> &files, const QString &) const override
    {
        QSet<QString> clips;
        for (const SourceFile &file : files)
            if (file.ext().compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0)
                clips.insert(file.url);
        return clips;
    }
    // Each call starts with an empty registry, so nothing is remembered between two builds.
    std::shared_ptr<VideoRolls::Registry> load(const QString &) const override { return std::make_shared<Registry>(); }
    QString root() const override { return QStringLiteral("Video"); }
    QString cameraFolder(const QString &letter, const QString &model, const QString &serial) const override
    {
        return letter + QLatin1Char(' ') + model + (serial.isEmpty() ? QString() : QLatin1Char(' ') + serial);
    }
    QString cardKey(const QString &camera, const QList<SourceFile> &clips) const override
    {
        // Needs at least one clip, as first() must not be called on an empty list.
        return camera + QLatin1Char('|') + clips.first().stem();
    }
};

SourceFile file(const QString &name, const QString &serial, int hour)
{
    SourceFile made;
    made.url = QStringLiteral("/media/CARD/") + name;
    made.captureDate = QDateTime(QDate(2026, 6, 2), QTime(hour, 0), Qt::UTC);
    made.camera = QStringLiteral("Z8");
    made.serial = serial;
    return made;
}

TEST(ProjectVideoRolls, eachCardWithClipsGetsItsRollFolder)
{
    Defaults::standard().setValue("cameraOwners", QVariantMap{{"SN4711", "Lead"}});
    QTemporaryDir root;
    IngestSettingsBuilder::Input input = videoProjectInput(root.path(), std::make_shared<FakeVideoRolls>());
    // The clips are neither in order of name nor of time, and to the fake the NEF and the MOV are
    // not clips, though both were taken earlier.
    const QList<SourceFile> clips{file("DSC_0001.NEF", "SN4711", 9), file("C0002.MP4", "SN4711", 11),
                                  file("C0001.MP4", "SN4711", 10), file("C0003.MOV", "SN4711", 8)};
    input.cards = {{"/media/CARD", "CARD", clips, clips}, {"/media/STILLS", "STILLS", {clips[0]}, {clips[0]}}};
    const auto built = IngestSettingsBuilder::build(input);
    ASSERT_TRUE(built.settings->videoRoll);
    EXPECT_EQ(built.settings->videoRoll(0, {}), "Video/Day 2/Lead/A Z8 SN4711/A001");
    // The second card holds just the NEF, so it gets no folder.
    EXPECT_FALSE(built.settings->videoRoll(1, {}));
    ASSERT_TRUE(built.videoRegistry);

    input.video.reset(); // no video ingest installed: every file is a photo
    const auto plain = IngestSettingsBuilder::build(input);
    EXPECT_FALSE(plain.settings->videoRoll);
    EXPECT_FALSE(plain.videoRegistry);
    // The settings outlive this test, so the owner is taken out again for the ones after it.
    Defaults::standard().remove("cameraOwners");
}

} // namespace
