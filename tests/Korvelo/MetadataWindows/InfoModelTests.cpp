/*
 * Tests the Info model without a window: reading dates, filling Date Created from the capture
 * time, finding what changed, saving to one photo or to all, and asking before closing. The
 * fixture makes three photos and a model whose callbacks act on a real library; a test sets values
 * or cull choices, calls commit, commitToAll, go or mayClose, and reads the sidecars back. Writes
 * are queued, so results are read through valuesOf and cullOf, which wait for them. Alerts are
 * answered by the number in answer and recorded with the beeps, which lets a test check that
 * nothing was asked.
 */
#include "tests/Korvelo/MetadataWindows/InfoSheet.h"

#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Wait.h"

#include "KorveloCore/Metadata/EditingAids/FieldMemory.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>

namespace {

using InfoModelTest = InfoSheetTest;

// The nineteen characters are date, T and time, as in 2024-05-01T10:11:12. What follows, a
// fraction, Z or an offset, is not read. Leading spaces, tabs and no-break spaces are skipped
// first, but a line break is not and makes the date unreadable.
TEST(InfoModelDates, ReadDateTakesTheFirstNineteenCharactersInTheLocalZone)
{
    // Built in local time, so the comparison holds whatever zone the test runs in.
    const QDateTime tenEleven(QDate(2024, 5, 1), QTime(10, 11, 12), Qt::LocalTime);
    const struct
    {
        const char *name;
        QString text;
        std::optional<QDateTime> date;
    } cases[] = {
        {"zone offset ignored", "2024-05-01T10:11:12+02:00", tenEleven},
        {"leading blanks", "  2024-05-01T10:11:12+02:00", tenEleven},
        {"tab and no-break space", "\t\u00a02024-05-01T10:11:12", tenEleven},
        {"fraction and Z", "2024-05-01T10:11:12.345Z", tenEleven},
        {"date alone", "2024-05-01", std::nullopt},
        {"line break first", "\n2024-05-01T10:11:12", std::nullopt},
        {"not a date", "yesterday at the church", std::nullopt},
        {"month 13", "2024-13-01T10:11:12", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto &row : cases)
        EXPECT_EQ(InfoModel::readDate(row.text), row.date) << row.name;
    // The way back writes local time with no offset, in the same nineteen characters.
    EXPECT_EQ(InfoModel::iptcDate(tenEleven), "2024-05-01T10:11:12");
}

// A fill needs the setting to be a true boolean and the current value to be absent or blank. Blank
// means the same as in readDate: a tab counts, a line break does not.
TEST_F(InfoModelTest, AnEmptyOrBlankDateCreatedTakesTheCaptureTimeWhenTheSettingIsOn)
{
    makePhotos();
    auto model = openModel();
    // The model's calls take the photo's index in the library, not its position in the model's
    // list.
    const int first = model->items().first().index;
    const struct
    {
        const char *name;
        QVariant setting;
        std::optional<QString> current;
        std::optional<QString> fill;
    } cases[] = {
        {"no text", true, std::nullopt, "2024-06-15T10:00:01"},
        {"empty", true, "", "2024-06-15T10:00:01"},
        {"a tab", true, "\t", "2024-06-15T10:00:01"},
        {"a line break", true, "\n", std::nullopt},
        {"a date", true, "2023-01-01T00:00:00", std::nullopt},
        {"setting off", false, "", std::nullopt},
        {"setting unset", QVariant(), "", std::nullopt},
        {"setting of the wrong type", "yes", "", std::nullopt},
    };
    for (const auto &row : cases) {
        Defaults::standard().setValue(InfoModel::fillDateKey, row.setting);
        EXPECT_EQ(model->capturedFill(first, row.current), row.fill) << row.name;
    }

    Defaults::standard().setValue(InfoModel::fillDateKey, true);
    // A context that yields nothing stands for a photo without known facts. The setting is on and
    // no date is present, so the missing facts are the one reason for no fill.
    model->context = [](int) { return std::optional<Variables::Context>(); };
    EXPECT_EQ(model->capturedFill(first, std::nullopt), std::nullopt) << "no photo facts";
}

// The fill is not reported as a change beforehand, yet commit still writes it. Afterwards the
// model shows the written date and counts it as the photo's own, so no change is left over.
TEST_F(InfoModelTest, SavingWithTheFillAsTheOnlyChangeWritesAndShowsIt)
{
    makePhotos();
    Defaults::standard().setValue(InfoModel::fillDateKey, true);
    auto model = openModel();
    EXPECT_FALSE(model->hasChanges());
    model->commit();
    EXPECT_EQ(model->values().value(FieldIds::dateCreated), "2024-06-15T10:00:01");
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::dateCreated), "2024-06-15T10:00:01");
    EXPECT_FALSE(model->hasChanges());
}

TEST_F(InfoModelTest, LeaveAloneIsNoChangeAndKeepsThePhotosOwnStars)
{
    makePhotos();
    auto model = openModel();
    // A cull choice without a value means that field is left alone; it does not clear the photo's
    // stars, class or tag.
    model->setCull({std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(model->hasChanges());
    model->setValue(FieldIds::caption, "Cake");
    // Steps to the next photo and saves this one on the way, which is what the true asks for.
    model->go(+1, true);
    EXPECT_EQ(cullOf("IMG_1"), (XMP::Fields{3, 2, true}));
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::caption), "Cake");
}

TEST_F(InfoModelTest, SaveToAllAfterOnlyTheRatingKeepsEachPhotosClassAndTag)
{
    makePhotos();
    auto model = openModel();
    // A copy of the shown photo's choice, so it still carries IMG_1's class 2 and tag. These were
    // not changed and must not spread: IMG_2 keeps class 4 and stays untagged.
    CullChoice cull = model->cull();
    cull.rating = 5;
    model->setCull(cull);
    model->commitToAll();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "Save these changes to all 3 photos?");
    EXPECT_EQ(alerts.first().buttons, (QStringList{"Save to All", "Cancel"}));
    EXPECT_EQ(cullOf("IMG_1"), (XMP::Fields{5, 2, true}));
    EXPECT_EQ(cullOf("IMG_2"), (XMP::Fields{5, 4, false}));
    EXPECT_EQ(cullOf("IMG_3"), (XMP::Fields{5, 0, true}));
    EXPECT_FALSE(valuesOf("IMG_2").contains(FieldIds::caption)) << "no field is written";
    EXPECT_FALSE(model->hasChanges());
}

// The fill is worked out photo by photo, so IMG_1 gets 10:00:01 and IMG_3 gets 10:00:03. A date
// typed by the user takes its place and goes to all three alike.
TEST_F(InfoModelTest, SaveToAllWritesTheTypedDateEverywhereAndOtherwiseEachPhotosOwnCaptureTime)
{
    makePhotos({{"IMG_2", {{FieldIds::headline, "Kept"}}}});
    Defaults::standard().setValue(InfoModel::fillDateKey, true);
    auto model = openModel();
    model->setValue(FieldIds::caption, "Speeches");
    model->commitToAll();
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::dateCreated), "2024-06-15T10:00:01");
    EXPECT_EQ(valuesOf("IMG_3").value(FieldIds::dateCreated), "2024-06-15T10:00:03");
    EXPECT_EQ(valuesOf("IMG_2").value(FieldIds::caption), "Speeches");
    EXPECT_EQ(valuesOf("IMG_2").value(FieldIds::headline), "Kept");
    EXPECT_FALSE(model->values().contains(FieldIds::dateCreated)) << "the shown photo's values are not filled";

    model->setValue(FieldIds::dateCreated, "2020-01-01T09:00:00");
    model->commitToAll();
    for (const QString stem : {"IMG_1", "IMG_2", "IMG_3"})
        EXPECT_EQ(valuesOf(stem).value(FieldIds::dateCreated), "2020-01-01T09:00:00") << qPrintable(stem);
}

TEST_F(InfoModelTest, SaveToAllWithNothingChangedOrCancelledWritesNothing)
{
    makePhotos();
    auto model = openModel();
    // With nothing changed the model beeps and asks no question.
    model->commitToAll();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(alerts.isEmpty());

    model->setValue(FieldIds::caption, "Not now");
    // Answers count the buttons from 0, so 1 is Cancel in "Save to All", "Cancel".
    answer = 1;
    model->commitToAll();
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(model->hasChanges()) << "nothing reset";
    EXPECT_FALSE(valuesOf("IMG_1").contains(FieldIds::caption));
}

// Quitting with typed text asks, as a text editor does: Cancel keeps the window and the
// text, Save writes it, Don't Save leaves the photo as it was.
TEST_F(InfoModelTest, QuittingWithTypedTextAsksToSaveIt)
{
    makePhotos();
    auto model = openModel();
    EXPECT_TRUE(model->mayClose()) << "nothing typed: nothing asked";
    EXPECT_TRUE(alerts.isEmpty());

    model->setValue(FieldIds::caption, "The first dance");
    // In this alert 0 saves, 1 closes without saving and 2 cancels.
    answer = 2;
    EXPECT_FALSE(model->mayClose());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().message, "Save your changes to IMG_1.CR3?");
    EXPECT_EQ(alerts.first().informative, "You've changed this photo's metadata. Save it before quitting?");
    EXPECT_TRUE(model->hasChanges());

    // Not saving lets the window close but leaves the typed text in the model, so the next call
    // asks again and can still save it.
    answer = 1;
    EXPECT_TRUE(model->mayClose());
    EXPECT_FALSE(valuesOf("IMG_1").contains(FieldIds::caption));
    answer = 0;
    EXPECT_TRUE(model->mayClose());
    library->waitForWrites();
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::caption), "The first dance");
}

TEST_F(InfoModelTest, SaveAndNextOnTheLastPhotoSavesThenBeepsAndStays)
{
    makePhotos();
    // Starts at position 2, the last of the three photos. The save comes before the step is found
    // impossible, and onShow is not called because the shown photo stays.
    auto model = openModel({}, 2);
    model->setValue(FieldIds::caption, "Last");
    model->go(+1, true);
    EXPECT_EQ(model->k(), 2);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(valuesOf("IMG_3").value(FieldIds::caption), "Last");
}

TEST_F(InfoModelTest, OnlyChangedComparedFieldsAreWrittenAndRemembered)
{
    makePhotos({{"IMG_1", {{FieldIds::headline, "Old"}}}});
    auto model = openModel();
    const QByteArray before = TestFiles::contents(xmpOf("IMG_1"));
    // A field the model does not compare is left out of the changes, so this value alone writes
    // nothing.
    model->setValue(QStringLiteral("Pasted From Elsewhere"), "x");
    model->setValue(FieldIds::caption, "typed");
    // An emptied value equals an absent one, so typing and deleting in a field the photo lacks is
    // no change.
    model->setValue(FieldIds::caption, "");
    EXPECT_FALSE(model->hasChanges()) << "typed into and emptied again, and a field outside the list";
    model->commit();
    library->waitForWrites();
    EXPECT_EQ(TestFiles::contents(xmpOf("IMG_1")), before);

    // Here the photo has a headline, so emptying it is a change without a value, which removes the
    // field. Two blanks in Credit are text and are passed on as they stand.
    model->setValue(FieldIds::headline, "");
    model->setValue(QStringLiteral("Credit"), "  ");
    model->setValue(QStringLiteral("City (Contact)"), "Leeds");
    EXPECT_EQ(model->changeSet(), (InfoModel::Changes{{FieldIds::headline, std::nullopt},
                                                      {"Credit", "  "},
                                                      {"City (Contact)", "Leeds"}}));
    model->commit();
    const IPTC::Values written = valuesOf("IMG_1");
    EXPECT_FALSE(written.contains(FieldIds::headline));
    EXPECT_EQ(written.value("City (Contact)"), "Leeds");
    // The commit also puts the written value into the field's recent values.
    EXPECT_EQ(FieldMemory::recent("City (Contact)"), QStringList{"Leeds"});
}

// Neither loading nor saving may cut the text: one more character gives 100,001 in the sidecar.
TEST_F(InfoModelTest, AHundredThousandCharacterCaptionIsKeptWhole)
{
    const QString longCaption(100'000, QLatin1Char('w'));
    makePhotos({{"IMG_1", {{FieldIds::caption, longCaption}}}});
    auto model = openModel();
    EXPECT_EQ(model->values().value(FieldIds::caption).size(), 100'000);
    model->setValue(FieldIds::caption, longCaption + "!");
    model->commit();
    EXPECT_EQ(valuesOf("IMG_1").value(FieldIds::caption).size(), 100'001);
}

TEST_F(InfoModelTest, APhotoWhoseFilesVanishedShowsEmptyValuesAndItsFailedSaveIsReported)
{
    makePhotos({{"IMG_2", {{FieldIds::headline, "Gone soon"}}}});
    auto model = openModel();
    // The card was pulled: the folder and everything in it are gone.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    // Steps on without saving. Reading a photo whose files are gone gives no values instead of
    // stopping the step.
    model->go(+1, false);
    EXPECT_TRUE(model->values().isEmpty());
    model->setValue(FieldIds::caption, "Nowhere to go");
    model->commit();
    // The failure arrives from the write queue some time after commit returns, so the test polls
    // for it, and stops here before first() is called on an empty list.
    ASSERT_TRUE(Wait::until([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(failures.first().startsWith("IMG_2.CR3: ")) << qPrintable(failures.first());
}

} // namespace
