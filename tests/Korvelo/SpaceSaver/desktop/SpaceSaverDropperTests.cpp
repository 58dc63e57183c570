// Space Saver's drop window: what dropped items become, and the zone's coming back.
#include "Korvelo/SpaceSaver/SpaceSaverDropper.h"

#include "Korvelo/SpaceSaver/SpaceSaverDropZone.h"
#include "Korvelo/SpaceSaver/SpaceSaverView.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Named.h"
#include "tests/support/SpaceSaverJpegs.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// saysNothing looks the label up by this wording, so it has to match the drop window's own text
// letter for letter.
const QString noJpegs = QStringLiteral("No JPEGs in what was dropped.");

// The expected batches below come from the tree built here: Shoot/a holds 2.jpg, 10.jpg and one
// RAW file, Shoot/b holds 1.jpg and deep/3.jpg, and Raws holds a RAW file alone.
class SpaceSaverDropperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The subfolder choice lives in shared defaults, so a value left behind by another test
        // would decide what a dropped folder yields.
        Defaults::standard().remove(SpaceSaverDropper::deepKey);
        // Sorted as plain text, 10.jpg would come before 2.jpg; the pair shows whether numbers in
        // names are compared as numbers.
        for (const QString name : {"Shoot/a/2.jpg", "Shoot/a/10.jpg", "Shoot/b/1.jpg", "Shoot/b/deep/3.jpg"})
            SpaceSaverJpegs::writePhoto(file(name), SpaceSaverJpegs::Layout::s420, 160);
        QDir().mkpath(file("Raws"));
        // This RAW file is the single "other" counted in the rows that drop the folder Shoot/a.
        Fixtures::writeRatedRaw(file("Shoot/a"), QStringLiteral("2.CR2"), 0);
        Fixtures::writeRatedRaw(file("Raws"), QStringLiteral("IMG_1.CR2"), 0);
    }
    void TearDown() override { Defaults::standard().remove(SpaceSaverDropper::deepKey); }

    QString file(const QString &relative) const { return root.filePath(relative); }
    QStringList files(const QStringList &relative) const
    {
        QStringList paths;
        for (const QString &each : relative)
            paths.append(file(each));
        return paths;
    }
    // A name with a colon is taken as a full URL, anything else as a path under root, so no test
    // file may have a colon in its name.
    QList<QUrl> urls(const QStringList &relative) const
    {
        QList<QUrl> items;
        for (const QString &each : relative)
            items.append(each.contains(u':') ? QUrl(each) : QUrl::fromLocalFile(file(each)));
        return items;
    }
    // Asks isHidden rather than isVisible because some tests never show the window, and a child of
    // an unshown window is not visible even when its message is on.
    static bool saysNothing(SpaceSaverDropper &dropper) { return !named<QLabel>(&dropper, noJpegs)->isHidden(); }

    QTemporaryDir root;
};

} // namespace

TEST_F(SpaceSaverDropperTest, DroppedItemsBecomeOneBatchEachPhotoOnceInTheFileManagersOrder)
{
    struct Row
    {
        const char *name;
        QStringList dropped;
        bool deep;
        QStringList jpegs; // none: the zone says so
        QString root;
        int others;
    };
    // The batch's root is the folder the items share: Shoot for a and b together, the photo's own
    // folder for a single JPEG. Dropping 10.jpg before its folder still lists 2.jpg first and
    // 10.jpg once. A missing JPEG keeps its place in the batch by name, while a missing folder
    // adds nothing.
    const QList<Row> rows{
        {"two sibling folders", {"Shoot/a", "Shoot/b"}, true,
         {"Shoot/a/2.jpg", "Shoot/a/10.jpg", "Shoot/b/1.jpg", "Shoot/b/deep/3.jpg"}, "Shoot", 1},
        {"one folder", {"Shoot/b"}, true, {"Shoot/b/1.jpg", "Shoot/b/deep/3.jpg"}, "Shoot/b", 0},
        {"one folder without its subfolders", {"Shoot/b"}, false, {"Shoot/b/1.jpg"}, "Shoot/b", 0},
        {"one JPEG", {"Shoot/a/10.jpg"}, false, {"Shoot/a/10.jpg"}, "Shoot/a", 0},
        {"a JPEG with its folder", {"Shoot/a/10.jpg", "Shoot/a"}, true, {"Shoot/a/2.jpg", "Shoot/a/10.jpg"}, "Shoot/a", 1},
        {"one JPEG named two ways", {"Shoot/b/./1.jpg", "Shoot/b/1.jpg"}, true, {"Shoot/b/1.jpg"}, "Shoot/b", 0},
        {"a JPEG gone meanwhile", {"Shoot/gone.jpg"}, true, {"Shoot/gone.jpg"}, "Shoot", 0},
        {"a folder of RAW files", {"Raws"}, true, {}, {}, 0},
        {"a folder gone meanwhile", {"Gone"}, true, {}, {}, 0},
        {"no file", {"https://example.com/a.jpg"}, true, {}, {}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Stored before the dropper is built, so each row's window starts from its own choice.
        Defaults::standard().setValue(SpaceSaverDropper::deepKey, row.deep);
        SpaceSaverDropper dropper([] {});
        dropper.take(urls(row.dropped));
        EXPECT_EQ(saysNothing(dropper), row.jpegs.isEmpty());
        if (row.jpegs.isEmpty()) {
            EXPECT_EQ(dropper.view(), nullptr);
            // Without a view there is no model to read, so root and others go unchecked in the
            // empty rows.
            continue;
        }
        ASSERT_NE(dropper.view(), nullptr);
        const SpaceSaverModel &batch = dropper.view()->model();
        EXPECT_EQ(batch.jpegs(), files(row.jpegs));
        EXPECT_EQ(batch.root(), file(row.root));
        EXPECT_EQ(batch.others(), row.others);
    }
}

TEST_F(SpaceSaverDropperTest, OnlyTheZoneOnScreenTakesTestDropsAndDropMoreBringsItBack)
{
    SpaceSaverDropper dropper([] {});
    // Takes any QVariant so that a malformed payload can be posted too. Events are processed
    // before returning, so the checks that follow also see work that was queued by the drop.
    const auto drop = [](const QVariant &urls) {
        Notifications::center().post(SpaceSaverDropper::testDrop, nullptr, {{QStringLiteral("urls"), urls}});
        QCoreApplication::processEvents();
    };
    const QVariant shoot = QVariantList{QUrl::fromLocalFile(file("Shoot/b"))};
    drop(shoot);
    EXPECT_EQ(dropper.view(), nullptr) << "no zone on screen";

    dropper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dropper));
    // Brings the message up first, which gives the later drop of Shoot/b something to clear.
    drop(QVariantList{QUrl::fromLocalFile(file("Raws"))});
    EXPECT_TRUE(saysNothing(dropper));
    drop(QStringLiteral("not a list of URLs"));
    EXPECT_EQ(dropper.view(), nullptr);
    drop(shoot);
    ASSERT_NE(dropper.view(), nullptr);
    EXPECT_FALSE(saysNothing(dropper)) << "a drop with JPEGs clears the message";
    // The model's address serves as its identity: the same address after the next drop means the
    // batch on screen was not replaced.
    SpaceSaverModel *first = &dropper.view()->model();
    drop(QVariantList{QUrl::fromLocalFile(file("Shoot/a"))});
    EXPECT_EQ(&dropper.view()->model(), first) << "a drop on the Space Saver window does nothing";

    // Cancel on the form, as "Drop More" on the summary, is the window's close.
    named<QPushButton>(dropper.view(), QStringLiteral("Cancel"))->click();
    EXPECT_EQ(dropper.view(), nullptr);
    EXPECT_TRUE(named<SpaceSaverDropZone>(&dropper, QStringLiteral("Drop folders or photos"))->isVisible());
}

TEST_F(SpaceSaverDropperTest, TheChipTellsTheLastRunsLimitAndTheBoxKeepsTheSubfolderChoice)
{
    Defaults::standard().remove(QStringLiteral("spaceSaverMaxMB"));
    EXPECT_EQ(SpaceSaverDropper::lastChip(), QStringLiteral("Auto"));
    // The limit is stored as text, and the chip builds its wording from it: "15" reads "Max 15
    // MB", no value reads "Auto".
    Defaults::standard().setValue(QStringLiteral("spaceSaverMaxMB"), QStringLiteral("15"));
    EXPECT_EQ(SpaceSaverDropper::lastChip(), QStringLiteral("Max 15 MB"));
    // Removed again so that later tests do not start with a limit of 15.
    Defaults::standard().remove(QStringLiteral("spaceSaverMaxMB"));

    // A stored value that cannot be read as a Boolean counts as subfolders included, hence the
    // checked box below.
    Defaults::standard().setValue(SpaceSaverDropper::deepKey, QStringLiteral("not a Boolean"));
    SpaceSaverDropper dropper([] {});
    QCheckBox *deep = named<QCheckBox>(&dropper, QStringLiteral("Include subfolders"));
    EXPECT_TRUE(deep->isChecked());
    // The click goes from checked to unchecked and is stored at once, before anything is dropped.
    deep->click();
    EXPECT_EQ(Defaults::standard().boolValue(SpaceSaverDropper::deepKey), false);
    dropper.take(urls({"Shoot/b"}));
    // deep/3.jpg is missing from the batch, so take follows the choice just clicked.
    EXPECT_EQ(dropper.view()->model().jpegs(), files({"Shoot/b/1.jpg"}));
}

TEST_F(SpaceSaverDropperTest, AClickOnTheZoneAsksForItemsAndTakesThem)
{
    SpaceSaverDropper dropper([] {});
    int asked = 0;
    // An empty optional stands for a cancelled dialog. The lambda below holds it by reference, so
    // assigning it later changes the next answer.
    std::optional<QList<QUrl>> answer;
    dropper.chooseItems = [&](QWidget *) {
        ++asked;
        return answer;
    };
    dropper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dropper));
    auto *zone = named<SpaceSaverDropZone>(&dropper, QStringLiteral("Drop folders or photos"));
    // Near a corner, away from the words and the link.
    QTest::mouseClick(zone, Qt::LeftButton, {}, QPoint(6, zone->height() - 6));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dropper.view(), nullptr) << "cancelled";
    answer = urls({"Shoot/a/10.jpg"});
    // The button goes through the same chooseItems as a click on the zone, so the count rises to
    // two.
    named<QPushButton>(&dropper, QStringLiteral("Choose\u2026"))->click();
    EXPECT_EQ(asked, 2);
    ASSERT_NE(dropper.view(), nullptr);
    EXPECT_EQ(dropper.view()->model().jpegs(), files({"Shoot/a/10.jpg"}));
}
