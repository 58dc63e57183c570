// Putting a card back after its photos were edited: a copy that gained a rating or a
// caption inside its file is still the copy, while another photo put under its name is not.
#include "tests/KorveloCore/Ingest/IngestRunFixture.h"

#include "tests/support/FileOpens.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/QStringPrinting.h"
#include "tests/support/TestFiles.h"

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

class IngestReingest : public IngestRunFixture
{
protected:
    // A camera's photo: the picture filled with `colour`, its capture facts written by
    // ExifTool. On a card the file is dated when it was taken, as a camera dates it.
    static void shoot(const QString &folder, const QString &name, const QColor &colour, int second, bool onCard = true)
    {
        QDir().mkpath(folder);
        const QString stamp = QStringLiteral("2025:06:14 10:00:%1").arg(second, 2, 10, QLatin1Char('0'));
        QString path;
        if (name.endsWith(".TIF")) {
            Fixtures::TiffFields fields;
            fields.colour = colour;
            path = Fixtures::writeTiff(folder, name, fields);
        } else {
            Fixtures::JpegFields fields;
            fields.colour = colour;
            path = Fixtures::writeJpeg(folder, name, fields);
        }
        QStringList facts{"-DateTimeOriginal=" + stamp, "-SubSecTimeOriginal=", "-Make=Nikon", "-Model=NIKON Z 8",
                          "-SerialNumber=6012345"};
        if (onCard)
            facts.append("-FileModifyDate=" + stamp);
        ASSERT_TRUE(ImageFiles::exiftoolWrite(facts, path));
    }

    QString copyOf(const QString &name) const { return primary() + "/Job/" + name; }

    static QStringList plannedNames(const SourcePlan &plan)
    {
        QStringList names;
        for (const PlannedCopy &copy : plan.copies)
            names.append(QFileInfo(copy.name).fileName());
        names.sort();
        return names;
    }
};

} // namespace

TEST_F(IngestReingest, anEditedCopyIsFoundAndOnlyAMissingOrReplacedOneIsCopiedAgain)
{
    const QString folder = card() + "/DCIM/100NIKON";
    const QList<std::tuple<QString, QColor>> shots{
        {"DSC_0001.JPG", Qt::red},      {"DSC_0002.JPG", Qt::green},    {"DSC_0003.JPG", Qt::blue},
        {"DSC_0004.JPG", Qt::yellow},   {"DSC_0005.JPG", Qt::cyan},     {"DSC_0006.TIF", Qt::magenta},
        {"DSC_0007.TIF", Qt::darkGray},
    };
    int second = 0;
    for (const auto &[name, colour] : shots)
        shoot(folder, name, colour, ++second);
    runToEnd(makeRun(plan(settings()), settings()));
    ASSERT_EQ(filesBelow(primary()).size(), shots.size());

    struct Case
    {
        const char *name;
        QString file;
        std::function<void(const QString &copy)> change;
    };
    const auto writes = [](QStringList arguments) {
        return [arguments](const QString &copy) { ASSERT_TRUE(ImageFiles::exiftoolWrite(arguments, copy)); };
    };
    // Another photo of the same camera, second and name: only its picture differs.
    const auto replaced = [&](const QString &name, int shotSecond) {
        return [=](const QString &copy) {
            QFile::remove(copy);
            shoot(QFileInfo(copy).path(), name, Qt::white, shotSecond, false);
        };
    };
    const Case cases[] = {
        {"rated", "DSC_0001.JPG", writes({"-XMP:Rating=4", "-EXIF:Rating=4"})},
        {"captioned", "DSC_0002.JPG", writes({"-IPTC:Caption-Abstract=First dance", "-XMP-dc:Description=First dance"})},
        {"untouched", "DSC_0003.JPG", [](const QString &) {}},
        {"another photo under its name", "DSC_0004.JPG", replaced("DSC_0004.JPG", 4)},
        {"deleted", "DSC_0005.JPG", [](const QString &copy) { QFile::remove(copy); }},
        {"a TIFF rated", "DSC_0006.TIF", writes({"-XMP:Rating=5"})},
        {"another TIFF under its name", "DSC_0007.TIF", replaced("DSC_0007.TIF", 59)},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        row.change(copyOf(row.file));
    }

    const QList<SourcePlan> again = plan(settings());
    // Another photo under a copy's name keeps it: the card's file gets a name of its own.
    EXPECT_EQ(plannedNames(again[0]), (QStringList{"DSC_0004-A.JPG", "DSC_0005.JPG", "DSC_0007-A.TIF"}));
    EXPECT_EQ(again[0].alreadyCopied, 4);
}

// A copy moved to another folder of the destination is found by its bytes and not copied
// again; a copy written over with other bytes of the same size and time is no copy.
TEST_F(IngestReingest, aMovedCopyIsFoundByItsBytesAndAReplacementOfTheSameSizeAndTimeIsNot)
{
    const QString folder = card() + "/DCIM/100NIKON";
    shoot(folder, "DSC_0001.JPG", Qt::red, 1);
    shoot(folder, "DSC_0002.JPG", Qt::green, 2);
    shoot(folder, "DSC_0003.JPG", Qt::blue, 3);
    runToEnd(makeRun(plan(settings()), settings()));
    ASSERT_EQ(filesBelow(primary()).size(), 3);

    const QString moved = primary() + "/Selects/Best.JPG";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
    ASSERT_TRUE(QFile::rename(copyOf("DSC_0001.JPG"), moved));

    const QString replaced = copyOf("DSC_0002.JPG");
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(replaced).constData(), &before), 0);
    QByteArray bytes = contents(replaced);
    bytes[bytes.size() - 10] = char(bytes[bytes.size() - 10] ^ 0x55); // inside the picture, before its end
    TestFiles::put(replaced, bytes);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(replaced).constData(), times, 0), 0);

    const QList<SourcePlan> again = plan(settings());
    EXPECT_EQ(again[0].alreadyCopied, 2);
    ASSERT_EQ(again[0].copies.size(), 1);
    EXPECT_EQ(QFileInfo(again[0].copies.first().source.url).fileName(), "DSC_0002.JPG");
}

// A copy both moved and edited in the project holds neither its recorded bytes nor its
// recorded place: it is known by its recorded name and the card file's picture inside it,
// while another photo moved in under a copy's name is no copy.
TEST_F(IngestReingest, aCopyMovedAndEditedIsFoundByItsRecordedNameAndPicture)
{
    const QString folder = card() + "/DCIM/100NIKON";
    shoot(folder, "DSC_0001.JPG", Qt::red, 1);
    shoot(folder, "DSC_0002.JPG", Qt::green, 2);
    shoot(folder, "DSC_0003.TIF", Qt::blue, 3);
    shoot(folder, "DSC_0004.JPG", Qt::yellow, 4);
    runToEnd(makeRun(plan(settings()), settings()));
    ASSERT_EQ(filesBelow(primary()).size(), 4);

    const struct
    {
        const char *name;
        QString file;
        QString movedTo;
        QStringList edit; // ExifTool's arguments; none for another photo put in its place
    } cases[] = {
        {"a JPEG moved and rated", "DSC_0001.JPG", "/Selects/DSC_0001.JPG", {"-XMP:Rating=4", "-EXIF:Rating=4"}},
        {"a JPEG moved and captioned", "DSC_0002.JPG", "/Job/Ceremony/DSC_0002.JPG",
         {"-IPTC:Caption-Abstract=First dance", "-XMP-dc:Description=First dance"}},
        {"a TIFF moved and rated", "DSC_0003.TIF", "/Selects/DSC_0003.TIF", {"-XMP:Rating=5"}},
        {"another photo moved in under its name", "DSC_0004.JPG", "/Selects/DSC_0004.JPG", {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString moved = primary() + row.movedTo;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
        if (row.edit.isEmpty()) {
            ASSERT_TRUE(QFile::remove(copyOf(row.file)));
            shoot(QFileInfo(moved).path(), row.file, Qt::white, 4, false);
            continue;
        }
        ASSERT_TRUE(QFile::rename(copyOf(row.file), moved));
        ASSERT_TRUE(ImageFiles::exiftoolWrite(row.edit, moved));
    }

    const QList<SourcePlan> again = plan(settings());
    EXPECT_EQ(plannedNames(again[0]), QStringList{"DSC_0004.JPG"});
    EXPECT_EQ(again[0].alreadyCopied, 3);
}

// Copies nothing has touched since they were recorded are known by their change time: a
// plan over a wedding's thousands of copies must not read tens of gigabytes first, in the
// launch that recorded them or in the next.
TEST_F(IngestReingest, copiesUnchangedSinceTheyWereRecordedAreNotRead)
{
    const QString folder = card() + "/DCIM/100NIKON";
    shoot(folder, "DSC_0001.JPG", Qt::red, 1);
    shoot(folder, "DSC_0002.JPG", Qt::green, 2);
    runToEnd(makeRun(plan(settings()), settings()));
    ASSERT_EQ(filesBelow(primary()).size(), 2);

    const struct
    {
        const char *name;
        std::shared_ptr<const IngestLedger> ledger;
    } launches[] = {
        {"the next launch", std::make_shared<const IngestLedger>(m_ledger->url())},
        {"this launch", m_ledger},
    };
    for (const auto &launch : launches) {
        SCOPED_TRACE(launch.name);
        FileOpens opens({primary() + "/Job"});
        ASSERT_TRUE(opens.isWatching());
        const QList<SourcePlan> again = IngestPlanner::plan({card()}, settings(), *launch.ledger);
        EXPECT_EQ(again[0].alreadyCopied, 2);
        EXPECT_TRUE(again[0].copies.isEmpty());
        EXPECT_EQ(opens.takeOpened(), QStringList());
    }
}
