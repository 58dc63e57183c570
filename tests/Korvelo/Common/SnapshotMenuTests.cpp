/*
 * Drives the snapshot menu without opening a dialog: askName is replaced by a prepared answer, and
 * the save and load callbacks belong to the test. Saved names go through the real settings store,
 * from which the menu lists them, so the fixture has to clear its key after each test. The menu's
 * button text is the current name, or the general title while there is none.
 */
#include "Korvelo/Common/Snapshots/SnapshotMenu.h"

#include "Platform/Settings/Defaults.h"

#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Writes separators as "-", so one comparison covers a menu's entries, their order and its
// divisions.
QStringList titles(const QMenu *menu)
{
    QStringList result;
    for (const QAction *action : menu->actions())
        result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
}

// A rename menu whose save stores a fixed template, its name dialog answered in advance.
struct MenuFixture : testing::Test
{
    // What the replaced name dialog returns; an empty optional stands for a cancelled one.
    std::optional<QString> answer;
    QStringList loaded;
    // Declared after answer and loaded, so it is destroyed before them. Its load callback records
    // the name and applies nothing.
    SnapshotMenu menu{Snapshots::Kind::Rename,
                      [](const QString &name) { Snapshots::save(QStringLiteral("{Date}"), name, Snapshots::Kind::Rename); },
                      [this](const QString &name) { loaded.append(name); }, false};

    MenuFixture()
    {
        // Reads answer at the moment of asking, so a test can set it any time before saveAsked.
        menu.askName = [this](Snapshots::Kind, const QString &) { return answer; };
    }
    // The settings outlive the fixture; a name left behind would turn up in the next test's menu.
    ~MenuFixture() override { Defaults::standard().remove(Snapshots::key(Snapshots::Kind::Rename)); }
};

} // namespace

TEST_F(MenuFixture, WithNoSnapshotsOffersOnlySaving)
{
    menu.reload();
    EXPECT_EQ(titles(menu.menu()), (QStringList{"No preset-snapshots yet", "-", "Save Preset-Snapshot\u2026"}));
    EXPECT_EQ(menu.text(), QStringLiteral("Preset-Snapshots"));
}

TEST_F(MenuFixture, SavingNamesTheMenuAndListsTheName)
{
    answer = QStringLiteral("Client B");
    // Runs the whole path: the name is asked for, the save callback stores the template under it,
    // and the menu lists and checks it without a separate reload.
    menu.saveAsked();
    EXPECT_EQ(menu.current(), QStringLiteral("Client B"));
    EXPECT_EQ(menu.text(), QStringLiteral("Client B"));
    EXPECT_EQ(titles(menu.menu()),
              (QStringList{"Client B", "-", "Save Preset-Snapshot\u2026", "Delete Preset-Snapshot"}));
    EXPECT_TRUE(menu.menu()->actions().first()->isChecked());
}

TEST_F(MenuFixture, ACancelledNameChangesNothing)
{
    answer.reset();
    menu.saveAsked();
    EXPECT_FALSE(menu.current());
    EXPECT_TRUE(Snapshots::names(Snapshots::Kind::Rename).isEmpty());
}

TEST_F(MenuFixture, PickingLoadsAndMarksEvenWhenNothingApplies)
{
    // Stored past the menu, which is why it has to reload before the name is picked.
    Snapshots::save(QStringLiteral("x"), QStringLiteral("Wedding"), Snapshots::Kind::Rename);
    menu.reload();
    menu.pick(QStringLiteral("Wedding"));
    EXPECT_EQ(loaded, QStringList{QStringLiteral("Wedding")});
    EXPECT_EQ(menu.text(), QStringLiteral("Wedding"));
}

TEST_F(MenuFixture, DeletingTheShownNameBringsBackTheTitle)
{
    answer = QStringLiteral("Client A");
    menu.saveAsked();
    menu.deleteNamed(QStringLiteral("Client A"));
    EXPECT_FALSE(menu.current());
    EXPECT_EQ(menu.text(), QStringLiteral("Preset-Snapshots"));
    EXPECT_TRUE(menu.names().isEmpty());
}

TEST(SnapshotMenuIcon, OnlyTheBoltNamedForScreenReaders)
{
    // The callbacks can be empty because nothing is saved or picked here.
    SnapshotMenu menu(Snapshots::Kind::Ingest, {}, {}, true);
    EXPECT_EQ(menu.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(menu.accessibleName(), QStringLiteral("Preset-Snapshots"));
    EXPECT_FALSE(menu.icon().isNull());
}

TEST(SnapshotMarks, AreDrawnAtEighteenPoints)
{
    for (const QImage *mark : {&Snapshots::boltImage(), &Snapshots::sunMark()}) {
        // The probe at (18, 18) is the middle only if the image is 36 pixels wide, which at a
        // device pixel ratio of 2 makes 18 points; pixelColor counts pixels, not points.
        EXPECT_EQ(mark->deviceIndependentSize(), QSizeF(18, 18));
        // Drawn in the middle, clear in the corners.
        EXPECT_GT(mark->pixelColor(18, 18).alpha(), 200);
        EXPECT_EQ(mark->pixelColor(0, 0).alpha(), 0);
    }
}
