#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Projects/Project.h"
#include "tests/support/ProjectIngestProgramTest.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TmpfsMount.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

// The real program's ingest wizard as a screen reader user works it: a project chosen
// with the mode switch, the batch read and set in step 3 over AT-SPI, the copy found on
// the disk.
namespace {

const QString button = QStringLiteral("push button");
const QStringList cardPhotos{QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_0002.JPG"), QStringLiteral("IMG_0003.JPG")};

class IngestWizardProgram : public ProjectIngestProgramTest
{
protected:
    // A card with the camera's DCIM folder of three photos taken that morning.
    static void fill(const TmpfsMount &card)
    {
        const QString folder = card.filePath(QStringLiteral("DCIM/100CANON"));
        QDir().mkpath(folder);
        for (qsizetype shot = 0; shot < cardPhotos.size(); ++shot) {
            Fixtures::JpegFields fields;
            fields.dateTimeOriginal = QStringLiteral("2024:06:14 10:00:0%1").arg(shot);
            Fixtures::writeJpeg(folder, cardPhotos[shot], fields);
        }
    }

    // The names of the photos in `folder` and the folders below it, sorted.
    static QStringList photosBelow(const QString &folder)
    {
        QStringList names;
        QDirIterator walk(folder, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            names.append(QFileInfo(walk.next()).fileName());
        names.sort();
        return names;
    }

};

} // namespace

// "Day 1" holds batches 01 and 02: step 3 offers batch 03, a note names it in the tree,
// and choosing 02 instead copies the card there.
TEST_F(IngestWizardProgram, ABatchChosenInStepThreeIsWhereTheCardIsCopied)
{
    const Project summit = project();
    const QString day = summit.folder + QStringLiteral("/Day 1");
    for (const QString &batch : {QStringLiteral("01"), QStringLiteral("02")}) {
        QDir().mkpath(day + u'/' + batch);
        Fixtures::writeJpeg(day + u'/' + batch, QStringLiteral("DSC_%1.JPG").arg(batch));
    }
    TmpfsMount card(16'000'000);
    ASSERT_TRUE(card.isMounted()) << card.reason().toStdString();
    fill(card);

    ASSERT_TRUE(openProjectIngest()) << everythingShown();
    ASSERT_TRUE(shows(QStringLiteral("list item"), QStringLiteral("New batch 03"))) << everythingShown();

    ASSERT_TRUE(AtspiDriver::click(QStringLiteral("text"), QStringLiteral("Batch note")));
    ASSERT_TRUE(isIn(QStringLiteral("text"), QStringLiteral("Batch note"), QStringLiteral("focused"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::typeKeys(QStringLiteral("Ceremony")));
    ASSERT_TRUE(shows(QStringLiteral("list item"), QStringLiteral("03 Ceremony, new, 3 photos"))) << everythingShown();

    // The desktop names a combo box by what it shows.
    ASSERT_TRUE(AtspiDriver::click(QStringLiteral("combo box"), QStringLiteral("New batch 03"))) << everythingShown();
    ASSERT_TRUE(isIn(QStringLiteral("combo box"), QStringLiteral("New batch 03"), QStringLiteral("expanded")))
        << everythingShown();
    ASSERT_TRUE(AtspiDriver::click(QStringLiteral("list item"), QStringLiteral("Add to 02")));
    ASSERT_TRUE(shows(QStringLiteral("list item"), QStringLiteral("02, adding to, 3 photos"))) << everythingShown();
    // An existing batch takes no note.
    EXPECT_FALSE(AtspiDriver::find(AtspiDriver::shown().value_or(QList<AtspiDriver::Accessible>()),
                                   QStringLiteral("text"), QStringLiteral("Batch note")));

    // The choice replans first; Start takes a press only once the plan is there again.
    ASSERT_TRUE(isIn(button, QStringLiteral("Start Copying"), QStringLiteral("enabled"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::press(button, QStringLiteral("Start Copying")));
    // What the run leaves on disk, whichever window the finished run then brings forward.
    const QStringList filled = QStringList{QStringLiteral("DSC_02.JPG")} + cardPhotos;
    EXPECT_TRUE(Wait::until([&] { return photosBelow(day + QStringLiteral("/02")) == filled; }, patience))
        << photosBelow(day + QStringLiteral("/02")).join(u',').toStdString();
    EXPECT_TRUE(shows(button, QStringLiteral("Done"))) << everythingShown();
    EXPECT_EQ(QDir(day).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    ASSERT_TRUE(ProgramRun::terminate(program));
}

// A card of three camera models nobody owns yet: one press of "All mine" gives them all to
// the Creator of the metadata template, and the copy may start.
TEST_F(IngestWizardProgram, AllMineGivesEveryNewCameraOfTheCardToThePhotographerInOnePress)
{
    const Project summit = project();
    MetadataTemplate metadata;
    metadata.values.insert(QStringLiteral("Creator/Photographer"), QStringLiteral("Ann Lee"));
    settings.setValue(MetadataTemplate::key, QJsonDocument(metadata.toJson()).toJson(QJsonDocument::Compact));
    settings.remove(QStringLiteral("cameraOwners"));
    settings.sync();
    TmpfsMount card(16'000'000);
    ASSERT_TRUE(card.isMounted()) << card.reason().toStdString();
    const QString folder = card.filePath(QStringLiteral("DCIM/100MIXED"));
    QDir().mkpath(folder);
    const QStringList models{QStringLiteral("Canon EOS R5"), QStringLiteral("NIKON Z 9"), QStringLiteral("ILCE-7M4")};
    for (qsizetype shot = 0; shot < models.size(); ++shot) {
        Fixtures::JpegFields fields;
        fields.dateTimeOriginal = QStringLiteral("2024:06:14 10:00:0%1").arg(shot);
        fields.model = models[shot];
        Fixtures::writeJpeg(folder, cardPhotos[shot], fields);
    }

    ASSERT_TRUE(openProjectIngest()) << everythingShown();
    ASSERT_TRUE(shows(QStringLiteral("text"), QStringLiteral("Whose camera?"))) << everythingShown();
    ASSERT_TRUE(pressWhenThere(button, QStringLiteral("All mine"))) << everythingShown();

    ASSERT_TRUE(Wait::until([&] {
        const QVariantMap owners = saved().dictionaryValue(QStringLiteral("cameraOwners")).value_or(QVariantMap());
        return std::all_of(models.cbegin(), models.cend(), [&](const QString &model) {
            return owners.value(QStringLiteral("model:") + model).toString() == QStringLiteral("Ann Lee");
        });
    }, patience)) << saved().dictionaryValue(QStringLiteral("cameraOwners")).value_or(QVariantMap()).keys().join(u',').toStdString();
    ASSERT_TRUE(isIn(button, QStringLiteral("Start Copying"), QStringLiteral("enabled"))) << everythingShown();
    ASSERT_TRUE(AtspiDriver::press(button, QStringLiteral("Start Copying")));
    EXPECT_TRUE(Wait::until([&] { return photosBelow(summit.folder) == cardPhotos; }, patience))
        << photosBelow(summit.folder).join(u',').toStdString();
    EXPECT_TRUE(shows(button, QStringLiteral("Done"))) << everythingShown();
    ASSERT_TRUE(ProgramRun::terminate(program));
}
