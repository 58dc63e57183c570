/*
 * Works the wizard's folder step as a user would, with mouse and keyboard, and checks the model,
 * the rows and the copied result together. A tick box click goes from the list to the model, which
 * plans again in the background, and the rows are then drawn from the new plan; hence the wait for
 * settled() after a change. The fixture finds rows by their path and clicks boxes where the
 * delegate draws them. Other tests cover a numbered new batch, the view during and after a run,
 * and the step without a project.
 */
#include "Korvelo/IngestWindow/Wizard/WhereStep.h"

#include "Korvelo/IngestWindow/WhereTheyGo/FolderRowDelegate.h"
#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/IngestWindow/WhereTheyGo/WhereTheyGoView.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>

namespace {

// The real wizard on a project in a temporary folder, its cards plain folders of JPEGs.
class WhereStepRun : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // Stored after the shared setup has finished and before a test creates its model.
        Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
    }

    // Both lookups are dereferenced unchecked, so the wizard must contain the step.
    static WhereTheyGoView &view(const IngestWizardView &wizard)
    {
        return *wizard.findChild<WhereStep *>()->view();
    }

    static int rowOf(const WhereTheyGoView &view, const QString &path)
    {
        const QList<FolderTree::Row> &rows = view.rows().tree().rows;
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].path == path)
                return int(i);
        return -1;
    }

    // For an unknown path rowOf gives -1, and the list model answers that with an invalid index,
    // which a test can check with isValid().
    static QModelIndex indexOf(const WhereTheyGoView &view, const QString &path)
    {
        return view.rows().index(rowOf(view, path));
    }

    // Clicks a folder's tick box where the list draws it.
    static void clickBox(WhereTheyGoView &view, const QString &path)
    {
        const QModelIndex index = indexOf(view, path);
        // The rectangle and the click are both in viewport coordinates, so a row out of sight has
        // to be scrolled into view before it can be hit.
        view.list()->scrollTo(index);
        const QRect box = view.delegate()->boxRect(view.list()->visualRect(index), index);
        // An empty rectangle means there is no box to click. The assertion leaves this helper
        // alone; the calling test goes on.
        ASSERT_FALSE(box.isEmpty()) << path.toStdString();
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, box.center());
    }
};

} // namespace

TEST_F(WhereStepRun, unTickingAFolderLeavesItsPhotosOnTheCardAndDisablesTheBoxesUnderIt)
{
    // The two photos of 14 June go to Day 1 and the one of 12 June does not, so unticking Day 1
    // must leave exactly 2 of the 3 behind.
    const QString card = shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 11:00:00", "2024:06:12 12:00:00"});
    IngestModel model;
    model.setProject(project());
    IngestWizardView wizard(model);
    wizard.show();
    ASSERT_TRUE(readAndPlanned(model, {card}));
    WhereTheyGoView &where = view(wizard);
    ASSERT_GE(rowOf(where, "Day 1"), 0);
    // Gathered before the click: the same rows must still be listed afterwards, with their boxes
    // shut.
    const QStringList below = [&] {
        QStringList paths;
        for (const FolderTree::Row &row : where.rows().tree().rows)
            if (row.path.startsWith("Day 1/"))
                paths.append(row.path);
        return paths;
    }();
    ASSERT_FALSE(below.isEmpty());

    clickBox(where, "Day 1");
    ASSERT_TRUE(settled(model));
    // Just the clicked folder is recorded. The rows below are held shut by it and not by entries
    // of their own, so ticking Day 1 again is enough to free them.
    EXPECT_EQ(model.leftOutFolders(), QSet<QString>{"Day 1"});
    EXPECT_EQ(model.leftOutPhotos().value(card), IngestCount{2});
    const QModelIndex day = indexOf(where, "Day 1");
    EXPECT_EQ(day.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(day.flags() & Qt::ItemIsUserCheckable) << "the folder itself can be ticked again";
    EXPECT_EQ(day.data(FolderTreeListModel::CaptionRole).toString(), "2 left on the card");
    EXPECT_EQ(day.data(Qt::ToolTipRole).toString(), "Copy this folder's photos");
    for (const QString &path : below) {
        SCOPED_TRACE(path.toStdString());
        const QModelIndex index = indexOf(where, path);
        EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_FALSE(index.flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(index.data(FolderTreeListModel::BadgeRole).toString(), "");
    }
    // A click on a box the folder above holds shut changes nothing.
    clickBox(where, below.first());
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.leftOutFolders(), QSet<QString>{"Day 1"});

    // Ticked again from the keyboard, as a screen reader user would.
    where.list()->setCurrentIndex(indexOf(where, "Day 1"));
    // The space bar acts on the current row, which is why the row is made current first.
    QTest::keyClick(where.list(), Qt::Key_Space);
    ASSERT_TRUE(settled(model));
    EXPECT_TRUE(model.leftOutFolders().isEmpty());
    EXPECT_TRUE(indexOf(where, below.first()).flags() & Qt::ItemIsUserCheckable);
}

TEST_F(WhereStepRun, photosOfAnUntickedFolderStayOnTheCardThroughTheRun)
{
    const QString card = shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 11:00:00", "2024:06:12 12:00:00"});
    IngestModel model;
    model.setProject(project());
    IngestWizardView wizard(model);
    wizard.show();
    ASSERT_TRUE(readAndPlanned(model, {card}));
    clickBox(view(wizard), "Day 1");
    ASSERT_TRUE(settled(model));
    // Checked before the start, so a failure names what holds the run back.
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));
    ASSERT_TRUE(settled(model));
    // With all its photos left out, the folder is not even created.
    EXPECT_FALSE(QDir(model.project()->folder + "/Day 1").exists());
    const QStringList lines = wizard.footer()->shownLines();
    EXPECT_EQ(lines.filter("2 photos were left on CARD (folders unticked)").size(), 1) << lines.join('\n').toStdString();
}

TEST_F(WhereStepRun, aNotedNewBatchShowsAsANewFolderBesideTheBatchesThere)
{
    Project summit = project();
    // Batches 01 and 02 are on disk before the card is read, so the next number is 03, and the
    // day's note is added to it: "03 Ceremony".
    for (const char *batch : {"Day 1/01", "Day 1/02"})
        QDir().mkpath(summit.rawsIn(summit.folder) + '/' + batch);
    IngestModel model;
    model.setProject(summit);
    IngestWizardView wizard(model);
    wizard.show();
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    model.setBatchNotes({{"Day 1", "Ceremony"}});
    ASSERT_TRUE(settled(model));
    WhereTheyGoView &where = view(wizard);
    const QModelIndex batch = indexOf(where, "Day 1/03 Ceremony");
    ASSERT_TRUE(batch.isValid());
    EXPECT_EQ(where.rows().row(batch.row()).state, FolderTree::Row::State::created);
    EXPECT_EQ(batch.data(Qt::AccessibleTextRole).toString(), "03 Ceremony, new, 1 photo");
    // Day 1 was there already and gains a batch, so it is marked differently from the new folder
    // inside it.
    EXPECT_EQ(indexOf(where, "Day 1").data(FolderTreeListModel::BadgeRole).toString(), "adding to");
    EXPECT_EQ(where.rows().row(rowOf(where, "Day 1/02")).state, FolderTree::Row::State::existing);
    EXPECT_EQ(where.title()->text(), "Summit");
    EXPECT_EQ(where.newFiles()->text(), "1 new file");
}

TEST_F(WhereStepRun, aRunTakesTheBoxesAndButtonsAwayAndItsTreeStaysUntilTheWindowIsReset)
{
    const QString card = shots("CARD", {"2024:06:14 10:00:00", "2024:06:14 11:00:00"});
    IngestModel model;
    model.setProject(project());
    // Answers without a folder, as if the user had cancelled.
    model.setFolderChooser([](const QString &, const QString &) { return std::optional<QString>(); });
    IngestWizardView wizard(model);
    wizard.show();
    ASSERT_TRUE(readAndPlanned(model, {card}));
    WhereTheyGoView &where = view(wizard);
    ASSERT_TRUE(where.copyChange()->isVisible());
    // A copy of the tree before the run, to compare with what the view shows after it.
    const FolderTree planned = model.tree();

    // Starts as true, so the test also fails if the signal never reports a running model. The
    // buttons and the box are looked at inside the signal, because the run may be over by the time
    // the test continues.
    bool offeredWhileRunning = true;
    QObject::connect(&model, &IngestModel::runningChanged, &model, [&] {
        if (model.isRunning())
            offeredWhileRunning = where.copyChange()->isVisible() || where.backupChange()->isVisible()
                                  || where.rows().index(0).flags() & Qt::ItemIsUserCheckable;
    });
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));
    ASSERT_TRUE(settled(model));
    EXPECT_FALSE(offeredWhileRunning);
    // The model already counts nothing new, while the view keeps the tree and the "2 new files" of
    // the finished run until reset().
    EXPECT_EQ(model.newFiles(), 0) << "the copies are there now";
    EXPECT_EQ(where.rows().tree(), planned) << "the run's folders stay on show";
    EXPECT_EQ(where.newFiles()->text(), "2 new files");
    EXPECT_TRUE(where.copyChange()->isVisible());
    EXPECT_TRUE(where.backupChange()->isVisible());
    EXPECT_FALSE(where.rows().index(0).data(Qt::CheckStateRole).isValid()) << "no boxes after the run";

    model.reset();
    // The card is read again and planned in a chain of background steps: wait for what the
    // window ends up showing rather than for a quiet moment between two of them.
    EXPECT_TRUE(Wait::until([&] { return where.emptyNote()->text() == "Nothing new to copy."; }));
    EXPECT_TRUE(where.emptyNote()->isVisible());
}

TEST_F(WhereStepRun, withoutAProjectTheStepIsEmpty)
{
    IngestModel model;
    IngestWizardView wizard(model);
    // isVisible() is true when the parents are on screen too, so without this the last check could
    // not pass.
    wizard.show();
    EXPECT_FALSE(view(wizard).isVisible());
    model.setProject(project());
    EXPECT_TRUE(view(wizard).isVisible());
}
