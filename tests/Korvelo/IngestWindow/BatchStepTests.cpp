/*
 * Drives the batch step through its own controls and checks what the model plans from them and,
 * where a run is made, what lands on disk. A test sets a project, reads photos so that the step
 * has blocks, finds the controls by accessible name, then types or picks and waits for settled()
 * before comparing. Tests that copy use a mounted card and the whole wizard; the others build a
 * BatchStep alone. Stored recent notes and batch folders on disk are inputs too, so their order
 * relative to building or replanning matters.
 */
#include "Korvelo/IngestWindow/Wizard/BatchStep.h"

#include "Korvelo/IngestWindow/Wizard/BatchBlock.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

// Lookups return null when nothing matches, so the tests assert the pointers before using them.
class BatchStepTest : public RunFixture
{
protected:
    // An event project whose "Day 1" already holds batches "01" and "02".
    Project withTwoBatches(int days = 1)
    {
        Project p = project();
        p.days = days;
        p.save();
        // Existing batches are found as folders on disk. With 01 and 02 in place, the next new
        // batch of Day 1 is 03.
        for (const char *batch : {"/Day 1/01", "/Day 1/02"})
            QDir().mkpath(p.folder + batch);
        return p;
    }

    // Takes the first child of type T with this accessible name, hidden ones included; whether it
    // shows has to be asked separately.
    template <typename T>
    static T *control(const QWidget &block, const QString &name)
    {
        for (T *widget : block.findChildren<T *>())
            if (widget->accessibleName() == name)
                return widget;
        return nullptr;
    }

    static QStringList entries(const QComboBox &picker)
    {
        QStringList texts;
        for (int i = 0; i < picker.count(); ++i)
            texts.append(picker.itemText(i));
        return texts;
    }

    // Finds the label by how its text begins, even while it is hidden, so a test can also check
    // that it went away.
    static QLabel *carryingOn(const QWidget &block)
    {
        for (QLabel *label : block.findChildren<QLabel *>())
            if (label->text().startsWith("Carrying on "))
                return label;
        return nullptr;
    }

    static QLabel *readOnly(const QWidget &block)
    {
        for (QLabel *label : block.findChildren<QLabel *>())
            if (label->text().startsWith("Batch "))
                return label;
        return nullptr;
    }

    // Looks in the planned tree, not on disk. The path is relative to the project and must match
    // in full, and a folder that already exists doesn't count as created.
    static bool hasNewFolder(const IngestModel &model, const QString &path)
    {
        const auto &rows = model.shownTree().rows;
        return std::any_of(rows.cbegin(), rows.cend(), [&](const FolderTree::Row &row) {
            return row.path == path && row.state == FolderTree::Row::State::created;
        });
    }

    // Counts through the subfolders as well, because the photos may lie deeper than the batch
    // folder. A missing folder gives 0.
    static int photosUnder(const QString &folder)
    {
        int count = 0;
        for (QDirIterator it(folder, {"*.JPG"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
            ++count;
        return count;
    }

    // Qt sends activated for a user's choice but not when code sets the index, so the signal is
    // emitted directly. This doesn't move the picker's current entry, and an entry that isn't
    // there goes out as index -1.
    static void choose(QComboBox &picker, const QString &entry)
    {
        emit picker.activated(picker.findText(entry));
    }
};

} // namespace

TEST_F(BatchStepTest, aNoteNamesTheNewBatchAndAddingToAnExistingOneCopiesIntoIt)
{
    // Stored before the wizard is built, so the Recent button has a note to offer and can be
    // expected to show.
    Defaults::standard().setValue(IngestModel::Keys::batchNotesRecent, QStringList{"Keynote"});
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    fillCard(card.path(), 3);
    const Project p = withTwoBatches();
    IngestModel model;
    model.setProject(p);
    IngestWizardView wizard(model);
    ASSERT_TRUE(readAndPlanned(model, {card.path()}));
    ASSERT_TRUE(ownersNamed(model));
    const auto blocks = wizard.findChild<BatchStep *>()->blocks();
    ASSERT_EQ(blocks.size(), 1);
    const BatchBlock &block = *blocks.first();
    auto *picker = control<QComboBox>(block, "Batch folder");
    auto *note = control<QLineEdit>(block, "Batch note");
    auto *recent = control<QToolButton>(block, "Recent");
    ASSERT_TRUE(picker && note && recent);
    // A screen reader announces these names, and control() depends on them as well.
    for (const QWidget *widget : block.findChildren<QWidget *>())
        if (qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget)
            || qobject_cast<const QAbstractButton *>(widget))
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
    EXPECT_EQ(entries(*picker), (QStringList{"New batch 03", "Add to 01", "Add to 02"}));
    EXPECT_EQ(picker->currentText(), "New batch 03");
    // The wizard is not shown in this test, so isVisible() would be false for everything.
    // isVisibleTo() asks whether the control would show together with the wizard.
    EXPECT_TRUE(note->isVisibleTo(&wizard));
    EXPECT_TRUE(recent->isVisibleTo(&wizard));

    // Typing sends one edit per letter; settled() waits until the plan has caught up with the last
    // one.
    QTest::keyClicks(note, "Ceremony");
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.batchNotes(), (IngestModel::TextMap{{"Day 1", "Ceremony"}}));
    EXPECT_EQ(model.shownBatches().first().into, "03 Ceremony");
    EXPECT_TRUE(hasNewFolder(model, "Day 1/03 Ceremony"));

    choose(*picker, "Add to 02");
    ASSERT_TRUE(settled(model));
    EXPECT_FALSE(note->isVisibleTo(&wizard));
    EXPECT_FALSE(recent->isVisibleTo(&wizard));
    // The note typed before plays no part in an existing batch: the folder stays "02", not "02
    // Ceremony".
    EXPECT_EQ(model.shownBatches().first().into, "02");

    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    model.requestStart();
    ASSERT_TRUE(finished(model));
    EXPECT_EQ(photosUnder(p.folder + "/Day 1/02"), 3);
    // 03 Ceremony was planned for a while, but planning makes no folders, so nothing of it may be
    // on disk.
    EXPECT_FALSE(QFileInfo::exists(p.folder + "/Day 1/03 Ceremony"));
    EXPECT_FALSE(picker->isVisibleTo(&wizard)) << "read-only once the run has started";
    ASSERT_TRUE(readOnly(block));
    EXPECT_EQ(readOnly(block)->text(), "Batch 02");
}

TEST_F(BatchStepTest, aRunStoppedPartWayIsCarriedOnUntilANewBatchIsChosen)
{
    TmpfsMount card(16'000'000);
    if (!card.isMounted())
        GTEST_SKIP() << card.reason().toStdString();
    fillCard(card.path(), 30);
    IngestModel model;
    model.setProject(project());
    IngestWizardView wizard(model);
    ASSERT_TRUE(readAndPlanned(model, {card.path()}));
    ASSERT_TRUE(ownersNamed(model));
    {
        // The fault lasts as long as this scope. It has to end before the card is mounted again,
        // or the later steps would run under it too.
        const IngestRunFaults::Scope pull(pullAfterFirstCopy(card));
        model.requestStart();
        ASSERT_TRUE(finished(model));
    }
    // The mount needs its folder, which may have gone with the card; mkpath does nothing if it is
    // still there.
    QDir().mkpath(card.path());
    ASSERT_TRUE(card.mountAgain());
    fillCard(card.path(), 3, 100); // photos the stopped run never reached
    model.reset();
    ASSERT_TRUE(allRead(model, 1));
    ASSERT_TRUE(settled(model));

    const auto blocks = wizard.findChild<BatchStep *>()->blocks();
    ASSERT_EQ(blocks.size(), 1);
    const BatchBlock &block = *blocks.first();
    auto *picker = control<QComboBox>(block, "Batch folder");
    auto *note = control<QLineEdit>(block, "Batch note");
    ASSERT_TRUE(picker && note && carryingOn(block));
    EXPECT_EQ(carryingOn(block)->text(), "Carrying on 01: the last ingest into it was stopped part-way.");
    EXPECT_TRUE(carryingOn(block)->isVisibleTo(&wizard));
    // An unfinished batch changes the default from a new batch to adding to 01, and so the note
    // field hides.
    EXPECT_EQ(picker->currentText(), "Add to 01");
    EXPECT_FALSE(note->isVisibleTo(&wizard));

    choose(*picker, "New batch 02");
    ASSERT_TRUE(settled(model));
    // The label is hidden but not deleted, so the lookup still finds it and the pointer can be
    // used.
    EXPECT_FALSE(carryingOn(block)->isVisibleTo(&wizard));
    EXPECT_TRUE(note->isVisibleTo(&wizard));
    EXPECT_EQ(model.shownBatches().first().into, "02");
}

TEST_F(BatchStepTest, twoBatchesKeepTheirOwnNotesAndFolders)
{
    const Project p = withTwoBatches(2);
    IngestModel model;
    model.setProject(p);
    BatchStep step(model);
    // One photo on each of two days gives two blocks, in the order of the days.
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00", "2024:06:15 10:00:00"})}));
    ASSERT_EQ(step.blocks().size(), 2);
    auto *firstNote = control<QLineEdit>(*step.blocks()[0], "Batch note");
    auto *secondPicker = control<QComboBox>(*step.blocks()[1], "Batch folder");
    ASSERT_TRUE(firstNote && secondPicker);
    QTest::keyClicks(firstNote, "Keynote");
    EXPECT_EQ(entries(*secondPicker), QStringList{"New batch 01"}) << "Day 2 has no batches yet";
    // The folder is made behind the model's back. The replan set off by the choice for Day 1 finds
    // it, so Day 2 moves from new batch 01 to 02 without being touched.
    QDir().mkpath(p.folder + "/Day 2/01");
    choose(*control<QComboBox>(*step.blocks()[0], "Batch folder"), "Add to 01");
    ASSERT_TRUE(settled(model));

    EXPECT_EQ(model.batchTarget(), (IngestModel::TextMap{{"Day 1", "01"}}));
    // The note is kept although the chosen folder 01 doesn't use it: target and note are stored
    // separately, both under the day.
    EXPECT_EQ(model.batchNotes(), (IngestModel::TextMap{{"Day 1", "Keynote"}}));
    ASSERT_EQ(model.shownBatches().size(), 2);
    EXPECT_EQ(model.shownBatches()[0].into, "01");
    EXPECT_EQ(model.shownBatches()[1].into, "02");
    EXPECT_EQ(entries(*secondPicker), (QStringList{"New batch 02", "Add to 01"})) << "a folder made meanwhile shows";
    EXPECT_EQ(secondPicker->currentText(), "New batch 02");
}

TEST_F(BatchStepTest, aTypedNoteBecomesASafeFolderName)
{
    // The number comes first, then the cleaned note. Slash and colon become hyphens, control
    // characters are dropped and blanks at the ends are trimmed, so "10:30 Talk" gives "01 10-30
    // Talk". If nothing usable is left, as with blanks or "..", the folder is the bare number.
    const struct
    {
        const char *note;
        const char *into;
    } cases[] = {
        {"Q&A / Panel", "01 Q&A - Panel"},
        {"10:30 Talk", "01 10-30 Talk"},
        {"   ", "01"},
        {"\tGala\x01 dinner\n", "01 Gala dinner"},
        {"..", "01"},
    };
    IngestModel model;
    model.setProject(project());
    BatchStep step(model);
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    ASSERT_EQ(step.blocks().size(), 1);
    auto *note = control<QLineEdit>(*step.blocks().first(), "Batch note");
    ASSERT_TRUE(note);
    for (const auto &c : cases) {
        // The signal carries the raw text, tab and line break included, without passing through
        // the field. The model is shared, so each note replaces the one before.
        emit note->textEdited(c.note); // typed or pasted
        ASSERT_TRUE(settled(model));
        EXPECT_EQ(model.shownBatches().first().into, c.into) << c.note;
        EXPECT_TRUE(hasNewFolder(model, QStringLiteral("Day 1/") + c.into)) << c.note;
    }
}

TEST_F(BatchStepTest, theRecentMenuListsStoredNotesOnlyWhenTheyAreTexts)
{
    // The stored value must be a list made up of texts. A single text isn't taken as a list of
    // one, and one number inside makes the step drop "Lunch" as well.
    const struct
    {
        const char *name;
        std::optional<QVariant> stored;
        QStringList entries;
    } cases[] = {
        {"newest first", QStringList{"Lunch", "Q&A"}, {"Lunch", "Q&A"}},
        {"not set", std::nullopt, {}},
        {"empty", QStringList{}, {}},
        {"one text", QString("Lunch"), {}},
        {"a number inside", QVariantList{"Lunch", 3}, {}},
    };
    IngestModel model;
    model.setProject(project());
    ASSERT_TRUE(readAndPlanned(model, {shots("CARD", {"2024:06:14 10:00:00"})}));
    for (const auto &c : cases) {
        if (c.stored)
            Defaults::standard().setValue(IngestModel::Keys::batchNotesRecent, *c.stored);
        else
            Defaults::standard().remove(IngestModel::Keys::batchNotesRecent);
        QWidget card; // the step's card in the wizard
        // Built anew after the setting is written, so it starts from this case's value. The parent
        // deletes it at the end of the round.
        const BatchStep &step = *new BatchStep(model, &card);
        ASSERT_EQ(step.blocks().size(), 1);
        auto *recent = control<QToolButton>(*step.blocks().first(), "Recent");
        ASSERT_TRUE(recent);
        EXPECT_EQ(recent->isVisibleTo(&card), !c.entries.isEmpty()) << c.name;
        QStringList titles;
        // In a menu text a single & marks the shortcut key, so the note "Q&A" is stored in the
        // action as "Q&&A" and is turned back here.
        for (const QAction *action : recent->menu()->actions())
            titles.append(action->text().replace("&&", "&"));
        EXPECT_EQ(titles, c.entries) << c.name;
    }

    Defaults::standard().setValue(IngestModel::Keys::batchNotesRecent, QStringList{"Lunch"});
    BatchStep step(model);
    // Triggering the action works without opening the menu. The note has to reach both the model
    // and the text field.
    control<QToolButton>(*step.blocks().first(), "Recent")->menu()->actions().first()->trigger();
    EXPECT_EQ(model.batchNotes().value("Day 1"), "Lunch");
    EXPECT_EQ(control<QLineEdit>(*step.blocks().first(), "Batch note")->text(), "Lunch");
}

TEST_F(BatchStepTest, withoutBatchesOnlyTheHintShowsAndAWeddingHidesTheStep)
{
    // The projects are copies, so a flag set on one leaves the others as they were.
    Project event = project();
    Project photographerFirst = event;
    photographerFirst.photographerFirst = true;
    Project wedding = event;
    wedding.wedding = true;
    const QString perHandIn =
        "Each hand-in becomes a numbered batch, with every photographer's cards inside. Insert the cards.";
    const struct
    {
        const char *name;
        std::optional<Project> project;
        bool shown;
        QString hint;
    } cases[] = {
        {"no project", std::nullopt, true, perHandIn},
        {"event", event, true, perHandIn},
        {"photographer first", photographerFirst, true,
         "Each photographer's hand-in becomes their own numbered batch. Insert the cards."},
        {"wedding", wedding, false, perHandIn},
    };
    IngestModel model;
    BatchStep step(model);
    for (const auto &c : cases) {
        model.setProject(c.project);
        // The step has no parent here, so its own hidden flag is what counts.
        EXPECT_EQ(!step.isHidden(), c.shown) << c.name;
        EXPECT_TRUE(step.blocks().isEmpty()) << c.name;
        const QLabel *hint = step.findChild<QLabel *>();
        EXPECT_EQ(hint->text(), c.hint) << c.name;
        // Visibility is asked up to the step but without it, so this holds for the wedding too,
        // where the step itself is hidden.
        EXPECT_TRUE(hint->isVisibleTo(&step)) << c.name;
    }
}
