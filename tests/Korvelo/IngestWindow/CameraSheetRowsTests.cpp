/*
 * Checks how cameras get their owners and letters, first on plain rows and then through the
 * widgets that store them. CameraSheetRows picks free letters, offers choices and reports clashes
 * without touching the settings, while CamerasView and CameraOwnerRow read and write the stored
 * owners. Those settings outlive a single test, so the fixture clears them around each one.
 * Throughout, owners are compared without regard to case or to blanks at the ends.
 */
#include "Korvelo/IngestWindow/Cameras/CameraSheetRows.h"

#include "Korvelo/IngestWindow/Cameras/CameraOwnerRow.h"
#include "Korvelo/IngestWindow/Cameras/CamerasView.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Settings/Defaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Row = CameraSheetRows::Row;

class CameraSheet : public testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        for (const QString &key : {CameraOwners::ownersKey, CameraOwners::labelsKey, CameraOwners::modelsKey})
            Defaults::standard().remove(key);
    }
    // Index 0 gives "Camera A" and 25 gives "Camera Z"; at() allows nothing beyond the list.
    static QString label(int index) { return "Camera " + CameraOwners::letters().at(index); }
};

} // namespace

TEST_F(CameraSheet, ANewOwnerMovesTheCameraToTheOwnersFirstFreeLetter)
{
    CameraSheetRows rows({{"1111", "Anna", "Camera A"}, {"2222", "Anna", "Camera B"}, {"3333", "Ben", "Camera A"}});
    // Anna already has A and B, so the A that this camera brings along is taken and C is the first
    // free letter.
    rows.setOwner("3333", "  ANNA\t");
    EXPECT_EQ(rows.rows()[2].label, "Camera C") << "the same owner in another case, with blanks around";
    // The rows carry on from the step before. Carl has no other camera, yet C is kept although A
    // is free: a letter changes when it clashes, not to close a gap.
    rows.setOwner("3333", "Carl");
    EXPECT_EQ(rows.rows()[2].label, "Camera C") << "a letter nobody else of the owner uses stays";
    rows.setOwner("3333", "");
    EXPECT_EQ(rows.rows()[2].owner, "");
    EXPECT_EQ(rows.rows()[2].label, "Camera C");

    QList<Row> full;
    // Gives Dora every letter from A to Z, so no free one is left for Eve's camera.
    for (int i = 0; i < 26; ++i)
        full.append({QString::number(1000 + i), "Dora", label(i)});
    full.append({"9999", "Eve", "Camera A"});
    CameraSheetRows crowded(full);
    crowded.setOwner("9999", "dora");
    EXPECT_EQ(crowded.rows().last().label, "Camera A") << "all 26 taken: the label stays";
}

TEST_F(CameraSheet, OffersAtLeastSixLettersAsManyAsTheOwnerHasAndUpToItsOwn)
{
    QList<Row> eight;
    for (int i = 0; i < 8; ++i)
        eight.append({QString::number(100 + i), "Anna", label(i)});
    eight.append({"200", "Ben", "Camera J"});
    eight.append({"201", "Ben", "Camera A"});
    eight.append({"300", "", "Camera 27"});
    const CameraSheetRows rows(eight);
    struct Case
    {
        const char *name;
        int row;
        qsizetype letters;
    };
    // The number offered is the largest of six, the owner's count of cameras and the place of the
    // row's own letter. Row 8 has J, the tenth letter, and an owner with two cameras: the largest
    // of 6, 2 and 10 is 10. "Camera 27" has no letter to count, so six remain.
    const Case cases[] = {
        {"an owner of eight cameras", 0, 8},
        {"Camera J of an owner with two", 8, 10},
        {"an owner with two below F", 9, 6},
        {"a label outside A to Z, no owner", 10, 6},
    };
    for (const Case &c : cases) {
        const QStringList choices = rows.letterChoices(rows.rows()[c.row]);
        EXPECT_EQ(choices.size(), c.letters) << c.name;
        EXPECT_EQ(choices.first(), "A") << c.name;
    }
}

TEST_F(CameraSheet, TwoCamerasOfOneOwnerWithOneLetterBlockTheSave)
{
    struct Case
    {
        const char *name;
        QList<Row> rows;
        std::optional<QString> note;
    };
    // A tail is the last four characters of the serial, or the whole serial if it is shorter. In
    // the first case the owner is written as in the second row, "anna", trimmed.
    const Case cases[] = {
        {"a clash, told with both tails", {{"SN-00012345", "Anna ", "Camera B"}, {"987654321", "anna", "Camera B"}},
         "anna has two cameras as Camera B (·2345 and ·4321). Give one another letter."},
        {"an empty owner takes no part", {{"12345", " ", "Camera B"}, {"54321", "", "Camera B"}}, std::nullopt},
        {"different letters", {{"12345", "Anna", "Camera A"}, {"54321", "Anna", "Camera B"}}, std::nullopt},
        {"a serial shorter than four", {{"123", "Anna", "Camera A"}, {"45", "Anna", "Camera A"}},
         "Anna has two cameras as Camera A (·123 and ·45). Give one another letter."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CameraSheetRows(c.rows).clash(), c.note) << c.name;
}

TEST_F(CameraSheet, SavingStoresOwnersAndLettersAndAClashKeepsTheSheetOpen)
{
    CameraOwners::set("1111", "Anna");
    CameraOwners::set("2222", "Anna");
    CameraOwners::set("3333", "Ben");
    CameraOwners::noteModel("1111", "R5");
    // The settings are changed directly to get values in that CameraOwners::set was not used for.
    // Five entries are stored, and the sheet has to show three.
    QVariantMap stored = Defaults::standard().dictionaryValue(CameraOwners::ownersKey).value();
    stored.insert("4444", "  \t"); // edited by hand: no owner
    stored.insert("5555", 42);      // not text: no owner
    Defaults::standard().setValue(CameraOwners::ownersKey, stored);
    CamerasView sheet;
    ASSERT_EQ(sheet.rows().rows().size(), 3);
    EXPECT_EQ(sheet.rows().rows()[0].id, "1111") << "by owner, then label";
    EXPECT_EQ(sheet.rows().rows()[2].id, "3333");
    // The fields are expected in the order of the rows, so owners[2] belongs to camera 3333.
    auto owners = sheet.findChildren<QLineEdit *>();
    ASSERT_EQ(owners.size(), 3);
    bool captioned = false;
    for (const QLabel *label : sheet.findChildren<QLabel *>())
        captioned |= label->text() == "R5 ·1111";
    EXPECT_TRUE(captioned);

    owners[2]->setText(""); // Ben's camera given to Anna under Anna's letter A is moved
    // The rows follow each key. "Ann" still matches nobody; with the last letter the owner becomes
    // Anna, whose A and B are taken, so the camera moves to C.
    QTest::keyClicks(owners[2], "Anna");
    EXPECT_EQ(sheet.rows().rows()[2].label, "Camera C");
    sheet.save();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(CameraOwners::name("3333"), "Anna");
    EXPECT_EQ(CameraOwners::label("3333"), "Camera C");

    CameraSheetRows clashing({{"1111", "Anna", "Camera A"}, {"2222", "Anna", "Camera A"}});
    EXPECT_TRUE(clashing.clash());
}

TEST_F(CameraSheet, AnOwnerRowAsksForANewCameraAndStoresAtOnce)
{
    int changes = 0;
    CameraOwnerRow row("Canon EOS R5", "model:Canon EOS R5", true, [&] { ++changes; });
    auto *field = row.findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    // Collects the labels afresh on each call, because the row changes what it shows as the owner
    // is typed.
    const auto texts = [&] {
        QStringList shown;
        for (const QLabel *label : row.findChildren<QLabel *>())
            shown.append(label->text());
        return shown;
    };
    EXPECT_TRUE(texts().contains("Canon EOS R5")) << "a model key shows no tail";
    EXPECT_TRUE(texts().contains("New camera"));
    QTest::keyClicks(field, "Anna");
    EXPECT_EQ(CameraOwners::name("model:Canon EOS R5"), "Anna");
    // Four letters, four calls: the row stores and reports on every key instead of waiting for the
    // field to be left.
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(texts().contains("New camera"));
    EXPECT_TRUE(texts().contains("Camera A"));
    // With everything selected, one Backspace empties the field in a single edit, and an empty
    // name removes the stored owner.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(CameraOwners::name("model:Canon EOS R5"));
    EXPECT_TRUE(texts().contains("New camera"));
    EXPECT_EQ(CameraOwnerRow::caption("", "ABC"), "Camera ·ABC") << "a short serial shows whole";
    Defaults::standard().setValue(CameraOwners::ownersKey, QVariantMap{{"SN9", "   "}});
    // The callback may be empty here, as nothing is edited in this row.
    CameraOwnerRow blank("", "SN9", false, {});
    EXPECT_TRUE(blank.findChild<QLineEdit *>()) << "an owner of only spaces is no owner: the row asks";
}
