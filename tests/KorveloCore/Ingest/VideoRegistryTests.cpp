/*
 * The registry gives each camera a letter and each card a roll, and these tests cover that
 * numbering, its JSON file in the destination folder, and several writers using it at once.
 * letter() and roll() both answer and record, so asking again for a known key gives the same name.
 * reserve() hands a callback the registry of a folder and stores what the callback changed, while
 * save() and load() do the two halves alone. Further tests check the keys and names made from
 * clips, and that a write that fails leaves the old file in place.
 */
#include "KorveloCore/Ingest/Cards/VideoProject.h"

#include "Platform/Errors/Error.h"
#include "Platform/Errors/SystemError.h"
#include "tests/support/ImmutableFile.h"
#include "tests/support/TestVideos.h"
#include "tests/support/TmpfsMount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using VideoProject::Registry;

namespace {

// Uses keys such as "camera C" for letter C, so a test can tell from the letter which camera
// should hold it.
QMap<QString, QString> lettersFor(const QStringList &letters)
{
    QMap<QString, QString> map;
    for (const QString &letter : letters)
        map.insert("camera " + letter, letter);
    return map;
}

SourceFile card(const QString &name, std::int64_t size)
{
    SourceFile file;
    file.url = "/media/CARD/PRIVATE/M4ROOT/CLIP/" + name;
    file.size = size;
    return file;
}

// An ASSERT leaves only this function, so the calling test goes on after a failure, though it is
// marked as failed.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that can't be opened reads as empty, just like a file without content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Ends at the first index without a name. 26 single letters and 26 * 26 pairs make 702 names, the
// last of them ZZ at index 701.
QStringList everyLetter()
{
    QStringList all;
    for (int index = 0; Registry::letterName(index); ++index)
        all.append(*Registry::letterName(index));
    return all;
}

} // namespace

TEST(VideoRegistry, letterNamesRunFromAToZZ)
{
    const struct
    {
        // The count has no zero digit: after Z at 25 comes AA at 26, and each further first letter
        // takes 26 places, so BA is at 52.
        int index;
        std::optional<QString> name;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, {}}, {-1, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(Registry::letterName(c.index), c.name) << c.index;
}

TEST(VideoRegistry, aCameraKeepsItsLetterAndANewOneTakesTheFirstFree)
{
    const QStringList alphabet = everyLetter().mid(0, 26);
    const struct
    {
        const char *name;
        QMap<QString, QString> letters;
        const char *camera;
        const char *letter;
    } cases[] = {
        {"a known camera keeps its letter despite a gap", lettersFor({"C"}), "camera C", "C"},
        {"the first camera", {}, "new", "A"},
        {"gaps are filled", lettersFor({"A", "C"}), "new", "B"},
        {"after Z", lettersFor(alphabet), "new", "AA"},
    };
    for (const auto &c : cases) {
        Registry registry{c.letters, {}};
        EXPECT_EQ(registry.letter(c.camera), c.letter) << c.name;
        // The letter must be recorded as well as returned, or the next new camera would be given
        // the same one.
        EXPECT_EQ(registry.letters.value(c.camera), c.letter) << c.name;
    }
}

TEST(VideoRegistry, theSevenHundredAndThirdCameraIsRefused)
{
    Registry registry{lettersFor(everyLetter()), {}};
    // All 702 letters are taken. The refusal must leave no half-made entry behind, and a known
    // camera still gets its letter.
    EXPECT_THROW(registry.letter("one too many"), Korvelo::Error);
    EXPECT_FALSE(registry.letters.contains("one too many"));
    EXPECT_EQ(registry.letter("camera ZZ"), "ZZ");
}

TEST(VideoRegistry, rollsNumberOnPerCameraLetter)
{
    // The next roll is one above the highest number of that letter, so A001 and A003 give A004: a
    // missing number may belong to footage that exists. What follows the letter must be a plain
    // number, which keeps AB002 from counting for camera A and A-5 from counting at all. Three
    // digits are the least, not the most, so A999 is followed by A1000.
    const struct
    {
        const char *name;
        QMap<QString, QString> rolls;
        const char *card;
        const char *letter;
        const char *roll;
    } cases[] = {
        {"the first roll", {}, "new", "A", "A001"},
        {"gaps are not filled", {{"1", "A001"}, {"3", "A003"}}, "new", "A", "A004"},
        {"another camera's letters don't count", {{"1", "AB002"}}, "new", "A", "A001"},
        {"names that are not numbers don't count", {{"1", "A"}, {"2", "Axyz"}, {"3", "A-5"}, {"4", "A002"}}, "new", "A", "A003"},
        {"four digits after 999", {{"1", "A999"}}, "new", "A", "A1000"},
        {"a known card keeps its roll, whatever the letter", {{"known", "B007"}}, "known", "A", "B007"},
        {"two-letter cameras", {{"1", "AB002"}}, "new", "AB", "AB003"},
    };
    for (const auto &c : cases) {
        Registry registry{{}, c.rolls};
        EXPECT_EQ(registry.roll(c.card, c.letter), c.roll) << c.name;
        EXPECT_EQ(registry.rolls.value(c.card), c.roll) << c.name;
    }
}

TEST(VideoRegistry, aCardIsKnownByItsFirstClipInFileManagerOrder)
{
    // The key joins the serial, the name of the first clip and its size. Numbers sort by value, so
    // CLIP9 comes before CLIP10, and A.XML is passed over because it is no clip. Names that differ
    // only in case are equal in this order, and the one listed first wins. Without a clip the name
    // is empty and the size 0.
    const struct
    {
        const char *name;
        QList<SourceFile> files;
        const char *key;
    } cases[] = {
        {"numbers by value", {card("CLIP10.MP4", 10), card("CLIP9.MP4", 9), card("A.XML", 1)}, "S1|CLIP9.MP4|9"},
        {"case ignored, the card's order kept", {card("c1.mp4", 5), card("C1.MP4", 6)}, "S1|c1.mp4|5"},
        {"no clip", {card("A.XML", 1)}, "S1||0"},
        {"nothing", {}, "S1||0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoProject::cardKey("S1", c.files), c.key) << c.name;
}

TEST(VideoRegistry, aCameraFolderNamesLetterModelAndSerialTail)
{
    // The tail is the last four characters of the serial, 7B3C out of S01A7B3C, or all of a
    // shorter one. A serial of the form "model:FX6" only repeats the model, so it adds no tail.
    const struct
    {
        const char *letter;
        const char *model;
        const char *serial;
        const char *folder;
    } cases[] = {
        {"A", "ILCE-7SM3", "S01A7B3C", "A-Cam (ILCE-7SM3 \u00b77B3C)"},
        {"B", "FX6", "model:FX6", "B-Cam (FX6)"},
        {"C", "", "", "C-Cam (Camera)"},
        {"AA", "FX3", "12", "AA-Cam (FX3 \u00b712)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VideoProject::cameraFolder(c.letter, c.model, c.serial), QString::fromUtf8(c.folder)) << c.serial;
}

TEST(VideoRegistry, aClipsCameraComesFromItsSonySidecarElseItsOwnMetadata)
{
    QTemporaryDir dir;
    // use_metadata_tags makes ffmpeg write the model key into the MP4, which its default tags have
    // no place for. The clip thus carries a model and a date of its own to fall back on.
    TestVideos::ffmpeg({"-f", "lavfi", "-i", "color=s=64x64:d=1", "-c:v", "libx264", "-movflags", "use_metadata_tags", "-metadata",
                        "com.apple.quicktime.model=ZV-E1", "-metadata", "creation_time=2024-05-01T08:00:00Z", dir.filePath("C0001.MP4")});
    QFile::copy(dir.filePath("C0001.MP4"), dir.filePath("C0002.MP4"));
    QFile::copy(dir.filePath("C0001.MP4"), dir.filePath("C0003.MP4"));
    writeFile(dir.filePath("C0002M01.XML"), R"(<CreationDate value="2024-05-01T10:00:00+02:00"/><Device modelName="FX6"/>)");
    // This sidecar has a serial but no model, so it is ignored whole: the serial 99 must not show
    // up beside the clip's own model.
    writeFile(dir.filePath("C0003M01.XML"), R"(<Device serialNo="99"/>)");
    writeFile(dir.filePath("broken.mp4"), "no clip");
    // Both sources give this same moment, since 10:00 at +02:00 is 08:00 UTC.
    const QDateTime eight(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    const struct
    {
        const char *clip;
        VideoProject::Identity identity;
    } cases[] = {
        {"C0001.MP4", {eight, "ZV-E1", "model:ZV-E1"}},
        {"C0002.MP4", {eight, "FX6", "model:FX6"}},
        {"C0003.MP4", {eight, "ZV-E1", "model:ZV-E1"}}, // a sidecar without a model
        {"broken.mp4", {{}, "", ""}},
    };
    for (const auto &c : cases) {
        const VideoProject::Identity identity = VideoProject::identity(dir.filePath(c.clip));
        EXPECT_EQ(identity.date, c.identity.date) << c.clip;
        EXPECT_EQ(identity.model, c.identity.model) << c.clip;
        EXPECT_EQ(identity.serial, c.identity.serial) << c.clip;
    }
}

TEST(VideoRegistry, theFileIsSortedTwoSpaceJsonAndReadsBack)
{
    QTemporaryDir dir;
    const Registry registry{{{"S2", "B"}, {"S1", "A"}}, {{"S1|C0001.MP4|5", "A001"}, {"q\"uote", "B001"}}};
    registry.save(dir.path());
    // Compared byte for byte: keys sorted although S2 was given first, a space before each colon,
    // the quote escaped and no line break at the end.
    EXPECT_EQ(readFile(dir.filePath(".korvelo-video.json")),
              "{\n  \"letters\" : {\n    \"S1\" : \"A\",\n    \"S2\" : \"B\"\n  },\n"
              "  \"rolls\" : {\n    \"S1|C0001.MP4|5\" : \"A001\",\n    \"q\\\"uote\" : \"B001\"\n  }\n}");
    EXPECT_EQ(Registry::load(dir.path()), registry);
    // Saving an empty registry has to replace the earlier entries, not merge with them.
    Registry{}.save(dir.path());
    EXPECT_EQ(Registry::load(dir.path()), Registry{});
}

TEST(VideoRegistry, aFileOfTheWrongShapeLoadsEmptyAndIsSetAsideBeforeASave)
{
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"empty", ""},
        {"not JSON", "{letters"},
        {"no rolls", R"({"letters": {}})"},
        {"a letter that is a number", R"({"letters": {"S1": 1}, "rolls": {}})"},
        {"an array", R"([{"letters": {}, "rolls": {}}])"},
    };
    for (const auto &c : cases) {
        // A new folder for each row, so that the count of files set aside starts from zero.
        QTemporaryDir dir;
        const QString path = dir.filePath(".korvelo-video.json");
        writeFile(path, c.text);
        EXPECT_EQ(Registry::load(dir.path()), Registry{}) << c.name;
        // The load above changed nothing on disk; it is the save that moves the damaged file away
        // before writing its own.
        Registry{{{"S1", "A"}}, {}}.save(dir.path());
        // The name starts with a dot, so without QDir::Hidden the list would be empty on Unix.
        const QStringList aside = QDir(dir.path()).entryList({".korvelo-video.json.damaged-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1) << c.name;
        EXPECT_EQ(readFile(dir.filePath(aside.first())), c.text) << c.name;
        EXPECT_EQ(Registry::load(dir.path()).letters.value("S1"), "A") << c.name;
    }
    QTemporaryDir dir;
    writeFile(dir.filePath(".korvelo-video.json"), R"({"letters": {}, "rolls": {}, "other": 1})");
    EXPECT_EQ(Registry::load(dir.path()), Registry{}) << "other members are ignored";
}

namespace {

// Reserves a roll for each of `cards` cards of one camera in `folder`, one reserve a card.
void reserveRolls(const QString &folder, const QString &prefix, int cards)
{
    for (int card = 0; card < cards; ++card) {
        // Letter and roll are taken from the registry that reserve hands in, within one call.
        // Taking them from a separate load would let another writer in between.
        Registry::reserve(folder, [&](Registry &registry) {
            registry.roll(prefix + QString::number(card), registry.letter("the one camera"));
        });
    }
}

} // namespace

TEST(VideoRegistry, reservingProcessesNeverShareARoll)
{
    // The test starts its own program twice, and this variable tells a child that it is one. The
    // child must return here, or it would start children of its own without end.
    const QByteArray child = qgetenv("KV_VIDEO_ROLLS_FOLDER");
    if (!child.isEmpty()) {
        reserveRolls(QString::fromUtf8(child), QString::fromUtf8(qgetenv("KV_VIDEO_ROLLS_PREFIX")), 50);
        return;
    }
    QTemporaryDir dir;
    QList<QProcess *> runs;
    // The prefixes keep the card keys apart. With equal keys the second process would only be
    // given the rolls of the first.
    for (const char *prefix : {"first|", "second|"}) {
        auto *run = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KV_VIDEO_ROLLS_FOLDER", dir.path());
        environment.insert("KV_VIDEO_ROLLS_PREFIX", prefix);
        run->setProcessEnvironment(environment);
        run->setProcessChannelMode(QProcess::MergedChannels);
        run->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=VideoRegistry.reservingProcessesNeverShareARoll"});
        runs.append(run);
    }
    // Both processes are started before either is waited for, so that their reservations overlap.
    for (QProcess *run : runs) {
        EXPECT_TRUE(run->waitForFinished(120000));
        EXPECT_EQ(run->exitCode(), 0) << run->readAll().toStdString();
        // Destroying a QProcess kills it if it is still running, so a child that overran the wait
        // is not left behind.
        delete run;
    }
    const Registry registry = Registry::load(dir.path());
    const QList<QString> rolls = registry.rolls.values();
    // Two checks for two ways to fail: an overwritten entry makes the total smaller than 100,
    // while a roll given out twice makes the set smaller.
    EXPECT_EQ(rolls.size(), 100);
    EXPECT_EQ(QSet<QString>(rolls.begin(), rolls.end()).size(), 100);
    EXPECT_EQ(registry.letters.size(), 1);
}

TEST(VideoRegistry, reservingThreadsNeverShareARoll)
{
    QTemporaryDir dir;
    // Both writers live in one process here, so a lock that only keeps processes apart would not
    // be enough.
    std::thread other([&] { reserveRolls(dir.path(), "other|", 30); });
    reserveRolls(dir.path(), "this|", 30);
    other.join();
    const QList<QString> rolls = Registry::load(dir.path()).rolls.values();
    EXPECT_EQ(QSet<QString>(rolls.begin(), rolls.end()).size(), 60);
}

TEST(VideoRegistry, aRegistryThatCantBeWrittenIsNamedWithWhyAndLeftAsItWas)
{
    TmpfsMount readOnly(1 << 20);
    TmpfsMount full(64 * 1024);
    QTemporaryDir plain;
    if (!readOnly.isMounted() || !full.isMounted())
        GTEST_SKIP() << readOnly.reason().toStdString() << full.reason().toStdString();
    const Registry stored{{{"camera", "A"}}, {{"first card", "A001"}}};
    // The registries have to be stored first, while all three folders can still be written.
    for (const QString &folder : {readOnly.path(), full.path(), plain.path()})
        stored.save(folder);
    ASSERT_TRUE(readOnly.remountReadOnly()) << readOnly.reason().toStdString();
    QFile filler(full.filePath("filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // The flush sends each block to the drive at once, so the loop ends when the space has run out
    // and not merely when a buffer was filled.
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
    filler.close();
    const ImmutableFile unchangeable(plain.filePath(Registry::fileName()));
    if (!unchangeable.isSet())
        GTEST_SKIP() << "chattr +i is refused here";

    const struct
    {
        const char *name;
        QString folder;
        int error;
    } cases[] = {
        {"a read-only drive", readOnly.path(), EROFS},
        {"a full drive", full.path(), ENOSPC},
        {"a file marked unchangeable", plain.path(), EPERM},
    };
    for (const auto &c : cases) {
        // Stays empty if reserve does not throw, and the two checks of its text then fail.
        QString refusal;
        try {
            // The camera is known and the card is new, so there is a change that has to be
            // written.
            Registry::reserve(c.folder, [](Registry &registry) { registry.roll("second card", registry.letter("camera")); });
        } catch (const Korvelo::Error &error) {
            refusal = error.sentence();
        }
        EXPECT_TRUE(refusal.contains(c.folder + "/" + Registry::fileName())) << c.name << ": " << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(SystemError::describe(c.error))) << c.name << ": " << refusal.toStdString();
        // The refused roll must not have reached the file, and the earlier entries must still
        // load.
        EXPECT_EQ(Registry::load(c.folder), stored) << c.name;
    }
}

TEST(VideoRegistry, aPlannedCopyIsTakenInUnlessItsNamesWentElsewhere)
{
    // The starting point of every row: camera S1 holds letter A and its card C1 holds roll A001.
    const Registry current{{{"S1", "A"}}, {{"S1|C1|5", "A001"}}};
    const struct
    {
        const char *name;
        // A plan clashes when a name it uses already belongs to another key, as A001 does for card
        // C9, or when a known key has a different name, as card C1 does with A002. Equal entries
        // and wholly new ones are no clash.
        Registry planned;
        bool takenIn;
    } cases[] = {
        {"the same names", current, true},
        {"a new card of a known camera", {{{"S1", "A"}}, {{"S1|C2|5", "A002"}}}, true},
        {"a new camera", {{{"S2", "B"}}, {{"S2|C1|5", "B001"}}}, true},
        {"a roll another card took", {{{"S1", "A"}}, {{"S1|C9|5", "A001"}}}, false},
        {"a letter another camera took", {{{"S2", "A"}}, {}}, false},
        {"a known card under another roll", {{}, {{"S1|C1|5", "A002"}}}, false},
    };
    for (const auto &c : cases) {
        Registry registry = current;
        EXPECT_EQ(registry.takeIn(c.planned), c.takenIn) << c.name;
        if (c.takenIn) {
            // firstKey needs a map that is not empty, so a row that is taken in must plan at least
            // one letter and one roll.
            EXPECT_TRUE(registry.letters.contains(c.planned.letters.firstKey())) << c.name;
            EXPECT_TRUE(registry.rolls.contains(c.planned.rolls.firstKey())) << c.name;
        } else {
            // A refused plan changes nothing, not even by those of its entries that would have
            // fitted, such as the letter of S1 beside the roll already taken.
            EXPECT_EQ(registry, current) << c.name;
        }
    }
}
