/*
 * Drives the folder ingest window from the outside: it mounts cards and drives, clicks and types,
 * then checks both the files on disk and what the window says. Most tests call open(), which shows
 * the window, waits until both cards are read and chooses the two destinations; ingest() then
 * presses the button and waits for the run to end. Widgets are reached through view() and bar(),
 * the state behind them through model(). Reading and planning go on in the background, so a test
 * waits with allRead() or settled() before it relies on counts, blockers or the summary.
 */
#include "Korvelo/IngestModel/Sources/CardDoneNotice.h"
#include "Korvelo/IngestWindow/Drives/FreeSpaceLabel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/IngestWindow/FolderIngest/PMAfterSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMBottomBar.h"
#include "Korvelo/IngestWindow/FolderIngest/PMDestinationRow.h"
#include "Korvelo/IngestWindow/FolderIngest/PMDestinationsSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMFilesSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMFoldersSection.h"
#include "Korvelo/IngestWindow/FolderIngest/PMIngestView.h"
#include "Korvelo/IngestWindow/FolderIngest/PMSourceRow.h"
#include "Korvelo/IngestWindow/FolderIngest/PMSourcesSection.h"
#include "Korvelo/Common/Snapshots/SnapshotMenu.h"
#include "Korvelo/Common/Snapshots/Snapshots.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"
#include "tests/support/FuseFolder.h"
#include "tests/support/ScreenReaderToggle.h"
#include "tests/support/TestVideos.h"
#include "tests/support/TmpfsMount.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// The folder ingest window over two cards and two destination drives, each a tmpfs of
// its own, all of them in the mount table the window sees.
class PMIngestWindow : public RunFixture
{
protected:
    void SetUp() override
    {
        RunFixture::SetUp();
        // A drive that didn't mount fails the test with the reason it gives. GTEST_FAIL returns
        // from SetUp at once, so nothing is filled, and gtest then leaves out the test body.
        for (const TmpfsMount *drive : {&m_cardA, &m_cardB, &m_primary, &m_secondary})
            if (!drive->isMounted())
                GTEST_FAIL() << drive->reason().toStdString();
        // Two photos on each card: the tests below count on 4 in all.
        fillCard(m_cardA.path(), 2);
        fillCard(m_cardB.path(), 2, 2);
        // Static, so it holds for the model that open() makes later with its window.
        IngestModel::ignoreVolumes = false;
        plugIn({&m_cardA, &m_cardB, &m_primary, &m_secondary});
        // The preset test saves under these two names; clearing them keeps an earlier run's
        // snapshots out of it.
        Snapshots::remove(QStringLiteral("Client"), Snapshots::Kind::Ingest);
        Snapshots::remove(QStringLiteral("Broken"), Snapshots::Kind::Ingest);
    }

    // Replaces the whole fake mount table with the root and the given drives. A drive left out of
    // the list counts as unplugged, so a test that adds or removes one passes the complete list
    // again.
    void plugIn(const QList<const TmpfsMount *> &drives)
    {
        QList<MountTable::Entry> table{fakeMount(QStringLiteral("/"), QStringLiteral("ext4"))};
        for (const TmpfsMount *drive : drives)
            table << fakeMount(drive->path(), QStringLiteral("tmpfs"));
        Volumes::shared().setFakeMounts(table);
    }

    // Opens the window on the two cards, read and planned, with the destinations chosen
    // through its own buttons.
    void open()
    {
        // Made here and not in SetUp, so that a test can still put files on the cards beforehand,
        // as the clip test does.
        m_window = std::make_unique<IngestWindow>();
        m_window->show();
        ASSERT_TRUE(allRead(model(), 2));
        ASSERT_NE(view(), nullptr);
        // Queued before the clicks, because each click takes the next answer: the primary row gets
        // the first path and the secondary row the second.
        answer({m_primary.path(), m_secondary.path()});
        QTest::mouseClick(view()->destinations()->primaryRow()->chooseButton(), Qt::LeftButton);
        QTest::mouseClick(view()->destinations()->secondaryRow()->chooseButton(), Qt::LeftButton);
        // Choosing destinations alters the plan, so the new one has to be in before a test reads
        // it. A failed ASSERT here leaves open() but not the test that called it.
        ASSERT_TRUE(settled(model()));
    }

    // These three accessors go through m_window, so they need open(), or a window made by hand,
    // before the first call.
    IngestModel &model() const { return m_window->model(); }
    PMIngestView *view() const { return m_window->plainView(); }
    PMBottomBar *bar() const { return view()->bottomBar(); }

    // The next folders the window's folder panel gives, in order.
    void answer(QStringList folders)
    {
        // The lambda owns a copy of the list and shortens it, which is why it is mutable; another
        // answer() drops whatever was left. With {A, B} the first call gives A, the second B and
        // the third nullopt, meaning no folder was chosen. The return type is spelled out because
        // the two returns would not deduce to the same one.
        view()->chooseFolder = [folders](const QString &, const QString &) mutable -> std::optional<QString> {
            if (folders.isEmpty())
                return std::nullopt;
            return folders.takeFirst();
        };
    }

    // "into folder with name", "{job} {iseq}", "007", cards apart.
    void namedFoldersBySequence()
    {
        // With the job "Gala" the two cards go to "Gala 007" and "Gala 008", and 009 is the next
        // number. The window has to be open and the cards read.
        PMFoldersSection *folders = view()->folders();
        // Looked up by its text, so the order of the entries doesn't matter; findText gives -1 for
        // a missing entry, which the next check catches.
        const int named = folders->copyInto()->findText(QStringLiteral("into folder with name"));
        ASSERT_GE(named, 0);
        // Chosen as a screen reader chooses: the row changes, nothing is clicked.
        folders->copyInto()->setCurrentIndex(named);
        ASSERT_TRUE(folders->nameRowsShown());
        retype(folders->folderName(), QStringLiteral("{job} {iseq}"));
        EXPECT_TRUE(folders->useSequence()->isChecked()) << "a typed sequence ticks the box";
        retype(folders->sequence(), QStringLiteral("007"));
        // Not merged, each card gets a folder of its own and so takes a sequence number of its
        // own.
        folders->merge()->setChecked(false);
        // The job fills {job} in the folder name. Nothing waits for the new plan here, so a caller
        // that reads the plan settles first.
        model().setJob(QStringLiteral("Gala"));
    }

    static void retype(QLineEdit *field, const QString &text)
    {
        // Works with key events and not setText(), because QLineEdit emits textEdited for typing
        // alone; code that listens for a user's edits runs this way too. In an empty field the
        // Backspace does nothing, so the helper works there as well.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    void ingest()
    {
        ASSERT_TRUE(settled(model()));
        // Checked before the click, so that a run that can't start fails with the list of reasons
        // and not with a wait that runs out.
        ASSERT_TRUE(model().blockers().isEmpty()) << model().blockers().join('\n').toStdString();
        QTest::mouseClick(bar()->button(QStringLiteral("Ingest")), Qt::LeftButton);
        ASSERT_TRUE(finished(model()));
    }

    // The entries anywhere below `root` of the kind, with `name` when one is given.
    static int countBelow(const QString &root, QDir::Filters kind, const QString &name = {})
    {
        int found = 0;
        QDirIterator it(root, kind | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The comparison adds 1 or 0. Without a name each entry counts; with one, the last
            // part of the path has to match in full, so "Gala 007" does not count a folder "Gala
            // 007 b".
            found += name.isEmpty() || QFileInfo(path).fileName() == name;
        }
        return found;
    }

    TmpfsMount m_cardA{16'000'000}, m_cardB{16'000'000}, m_primary{256'000'000}, m_secondary{256'000'000};
    // Declared after the mounts: members are destroyed in reverse order, so the window and its
    // model go before the drives they work on.
    std::unique_ptr<IngestWindow> m_window;
};

QString driveName(const TmpfsMount &drive)
{
    // The window's summary names a drive by the last part of its mount path, so the expected texts
    // are put together the same way.
    return QDir(drive.path()).dirName();
}

} // namespace

TEST_F(PMIngestWindow, TwoCardsGoIntoNumberedFoldersOnBothDestinationsAndTheSequenceMovesOn)
{
    open();
    namedFoldersBySequence();
    ASSERT_TRUE(settled(model()));
    EXPECT_EQ(bar()->summary(), QStringLiteral("4 new photos \u00B7 6 kB \u2192 ") + driveName(m_primary) + " and "
                                    + driveName(m_secondary));
    // Starts as true so that the check after the run fails if the signal doesn't come while the
    // model is running. The menu has to be looked at inside the slot, since ingest() returns when
    // the run is already over.
    bool projectMenuLiveWhileCopying = true;
    QObject::connect(&model(), &IngestModel::runningChanged, &model(), [&] {
        if (model().isRunning())
            projectMenuLiveWhileCopying = bar()->projectMenu()->isEnabled();
    });

    ingest();
    EXPECT_FALSE(projectMenuLiveWhileCopying);
    // The two cards used 007 and 008, which leaves 009 for the next ingest.
    EXPECT_EQ(view()->folders()->sequence()->text(), "009");
    const QList<PMSourceRow *> rows = view()->sources()->rows();
    ASSERT_EQ(rows.size(), 2);
    // A row may reach its last status after finished() has returned, so the text is polled and not
    // read once.
    for (PMSourceRow *row : rows)
        EXPECT_TRUE(Wait::until([&] { return row->statusText() == "Verified"; })) << row->statusText().toStdString();
    // The folders are counted after the queued work is done, so the numbers can't change halfway.
    m_queue->waitUntilIdle();
    // Each drive holds the full result, with one folder per card, and exactly one: a second "Gala
    // 007" would fail as much as a missing one.
    for (const TmpfsMount *destination : {&m_primary, &m_secondary}) {
        EXPECT_EQ(countBelow(destination->path(), QDir::Dirs, "Gala 007"), 1) << destination->path().toStdString();
        EXPECT_EQ(countBelow(destination->path(), QDir::Dirs, "Gala 008"), 1);
    }
    // After a run Done takes the place of Ingest.
    EXPECT_TRUE(bar()->button("Done")->isVisible());
    EXPECT_FALSE(bar()->button("Ingest")->isVisible());
}

// A card that keeps a clip beside its photos: the photos are copied, the summary names the
// clip left and "Ingest Video…" offers the video ingest for the card.
TEST_F(PMIngestWindow, AClipBesideThePhotosIsNamedAndOfferedToTheVideoIngest)
{
    // Written before open(), so that the first read of the card already finds the clip beside the
    // two photos.
    TestVideos::plain(m_cardA.filePath("PRIVATE/M4ROOT/CLIP/C0001.MP4"), "blue", QSize(64, 48), 0.5);
    open();
    QList<QStringList> offered;
    // Keeps a list per request, so that the last check can tell one request naming one card from
    // several requests or several cards.
    model().runner().setOnOpenVideoIngest([&](const QStringList &cards) { offered.append(cards); });
    // The button stays hidden until a run has left a clip behind.
    EXPECT_FALSE(bar()->button(QString::fromUtf8("Ingest Video\u2026"))->isVisible());
    // Asked to eject cards when done, the run keeps this one for the video ingest.
    model().options().setEjectWhenDone(true);
    // A spy records what is emitted after it is made, so it has to exist before the run starts.
    QSignalSpy ejects(&model().runner(), &IngestRunner::ejectEnded);
    ingest();
    // The run ends with a fresh plan; the summary is written again once it is in.
    ASSERT_TRUE(settled(model()));
    // The other card, clips none, is ejected as asked.
    ASSERT_TRUE(Wait::until([&] { return !ejects.isEmpty(); }));
    // The wait above ends with the first eject. This pause gives a second one, for the card with
    // the clip, time to turn up and fail the comparison.
    QTest::qWait(500);
    QStringList ejected;
    for (const QList<QVariant> &each : std::as_const(ejects))
        ejected.append(each.first().toString());
    EXPECT_EQ(ejected, QStringList{m_cardB.path()});
    EXPECT_EQ(bar()->summary(), "1 clip left on " + driveName(m_cardA) + " for Ingest Video: PRIVATE/M4ROOT/CLIP/C0001.MP4.");
    QPushButton *ingestVideo = bar()->button(QString::fromUtf8("Ingest Video\u2026"));
    ASSERT_TRUE(ingestVideo->isVisible());
    QTest::mouseClick(ingestVideo, Qt::LeftButton);
    EXPECT_EQ(offered, QList<QStringList>{{m_cardA.path()}});
}

TEST_F(PMIngestWindow, CancelPutsBackTheSettingsTheWindowOpenedWithForTheNextIngestToo)
{
    open();
    // open() showed the window before the destinations were chosen. Showing it again makes the
    // chosen ones the state that Cancel goes back to.
    m_window->hide();
    m_window->show(); // the settings Cancel returns to: both destinations chosen
    const QVariantMap opened = IngestOptions::currentPMSettings();

    TmpfsMount elsewhere(16'000'000);
    ASSERT_TRUE(elsewhere.isMounted());
    // The table is replaced as a whole, so the four drives are listed again beside the new one.
    plugIn({&m_cardA, &m_cardB, &m_primary, &m_secondary, &elsewhere});
    answer({elsewhere.path()});
    QTest::mouseClick(view()->destinations()->primaryRow()->chooseButton(), Qt::LeftButton);
    namedFoldersBySequence();
    // Makes sure there is something to undo; otherwise the checks after Cancel could pass with
    // nothing changed.
    ASSERT_EQ(model().options().primary(), elsewhere.path());

    QTest::mouseClick(bar()->button("Cancel"), Qt::LeftButton);
    EXPECT_FALSE(m_window->isVisible());
    // The return is checked at each level: the stored settings as a whole map, then the model's
    // options and, once the window is shown again, its rows.
    EXPECT_EQ(IngestOptions::currentPMSettings(), opened);
    EXPECT_EQ(model().options().primary(), m_primary.path()) << "the model holds the settings put back";
    EXPECT_EQ(model().options().pmCopyInto(), IngestSettings::CopyInto::direct);

    m_window->show();
    EXPECT_EQ(view()->destinations()->primaryRow()->pathShown(), m_primary.path());
    EXPECT_FALSE(view()->folders()->nameRowsShown());
    // A run tells which settings are really used: the 4 photos have to land on the old primary and
    // no file on the cancelled one.
    ingest();
    EXPECT_EQ(countBelow(elsewhere.path(), QDir::Files), 0);
    EXPECT_EQ(countBelow(m_primary.path(), QDir::Files), 4);
    EXPECT_EQ(IngestOptions::currentPMSettings(), opened) << "nothing cancelled was stored again";
}

TEST_F(PMIngestWindow, APresetSnapshotBringsBackEverySettingAndABrokenOneNothing)
{
    open();
    namedFoldersBySequence();
    ASSERT_TRUE(settled(model()));
    // Every one of the window's settings stored, so the snapshot carries all of them.
    QVariantMap every = IngestOptions::currentPMSettings();
    // Missing keys alone are filled in, so values chosen through the window, such as the
    // destinations and the folder name, stay as they are.
    for (const QString &key : IngestOptions::pmKeys())
        if (!every.contains(key))
            every.insert(key, key == "ingestLocalTemplate" ? QVariant(QByteArray("{}")) : QVariant(true));
    IngestOptions::writePMSettings(every);
    // The values were written past the model, so it has to read them again. `saved` is taken after
    // that, because the reading itself changes which keys are stored.
    model().options().reload();
    const QVariantMap saved = IngestOptions::currentPMSettings();
    // The two settings of old versions are taken into the folder name and sequence as the
    // model reads them; the snapshot carries the other 25.
    QStringList current = IngestOptions::pmKeys();
    current.removeAll(QStringLiteral("ingestPMFolderSeqOn"));
    current.removeAll(QStringLiteral("ingestPMFolderSeq"));
    // Compared as sets, as the order of the keys in the map and in the list need not agree.
    ASSERT_EQ(QSet<QString>(saved.keyBegin(), saved.keyEnd()), QSet<QString>(current.cbegin(), current.cend()));

    // Answers the question for a name, so saveAsked() can go through without a user and store the
    // settings as "Client".
    bar()->snapshots()->askName = [](Snapshots::Kind, const QString &) { return std::optional<QString>("Client"); };
    bar()->snapshots()->saveAsked();
    // Stored directly and not through the menu, because the menu saves real settings and this
    // entry must fail to parse.
    Snapshots::saveData(QByteArray("not a property list"), QStringLiteral("Broken"), Snapshots::Kind::Ingest);

    // Three different changes: a new destination, a click on a box and a stored key taken away.
    // Restoring thus has to overwrite values and also bring back one that is gone.
    answer({m_cardA.path()});
    QTest::mouseClick(view()->destinations()->primaryRow()->chooseButton(), Qt::LeftButton);
    QTest::mouseClick(view()->folders()->merge(), Qt::LeftButton);
    Defaults::standard().remove(QStringLiteral("ingestTemplate"));
    const QVariantMap changed = IngestOptions::currentPMSettings();
    ASSERT_NE(changed, saved);

    // "Broken" was stored past the menu, so the menu reads its list again before the name is
    // picked.
    bar()->snapshots()->reload();
    // Picked first, while the settings still differ from the saved ones. After "Client" a wrongly
    // restored setting could no longer be told from one left alone.
    bar()->snapshots()->pick(QStringLiteral("Broken"));
    EXPECT_EQ(IngestOptions::currentPMSettings(), changed) << "a snapshot that is no dictionary is ignored";
    bar()->snapshots()->pick(QStringLiteral("Client"));
    EXPECT_EQ(IngestOptions::currentPMSettings(), saved);
    EXPECT_EQ(model().options().primary(), m_primary.path());
    EXPECT_EQ(view()->destinations()->primaryRow()->pathShown(), m_primary.path());
}

TEST_F(PMIngestWindow, ADestinationSaysWhenItsDriveIsUnplugged)
{
    open();
    FreeSpaceLabel *free = view()->destinations()->secondaryRow()->freeSpace();
    // The label is filled in the background. Seeing the free space first proves that the drive was
    // found before it is pulled.
    ASSERT_TRUE(Wait::until([&] { return free->text().endsWith(" free"); })) << free->text().toStdString();

    // Both steps belong to unplugging: this one takes the file system away, the next takes the
    // drive out of the table the window sees.
    ASSERT_TRUE(m_secondary.unmount());
    plugIn({&m_cardA, &m_cardB, &m_primary});
    free->refresh(); // as its timer does every 10 seconds
    EXPECT_TRUE(Wait::until([&] { return free->text() == "not plugged in"; })) << free->text().toStdString();
}

TEST_F(PMIngestWindow, WithoutADestinationTheBlockersAreListedFirstAndIngestWaits)
{
    // Opened by hand, since open() would choose the destinations this test has to do without.
    m_window = std::make_unique<IngestWindow>();
    m_window->show();
    ASSERT_TRUE(allRead(model(), 2));
    ASSERT_TRUE(settled(model()));
    ASSERT_FALSE(model().blockers().isEmpty());
    // Joining the lists keeps their order, so this checks that the blockers stand before the
    // warnings as well as the texts themselves.
    EXPECT_EQ(view()->messagesShown(), model().blockers() + model().warnings());
    EXPECT_FALSE(bar()->button("Ingest")->isEnabled());
    EXPECT_TRUE(bar()->button("Cancel")->isEnabled());
    EXPECT_EQ(view()->destinations()->primaryRow()->line(), "Primary: (undefined)");
    EXPECT_EQ(view()->destinations()->secondaryRow()->line(), "Secondary: (undefined)");
}

TEST_F(PMIngestWindow, FoldersAreAddedAndRemovedUnderTheirOwnKind)
{
    open();
    PMSourcesSection *sources = view()->sources();
    EXPECT_EQ(sources->rows().size(), 2) << "the two cards";
    // Switching the kind changes what is listed, not what the model holds: the cards stay among
    // its sources while no row is shown for them.
    QTest::mouseClick(sources->kindButton(IngestModel::SourceKind::folders), Qt::LeftButton);
    EXPECT_EQ(sources->placeholderShown(), "Add a folder, or a whole drive");
    EXPECT_EQ(bar()->summary(), "Add a folder or a drive");
    EXPECT_FALSE(sources->secondButton()->isEnabled());

    // One entry makes one photo, which the size text checked below depends on.
    const QString folder = shots("Shoot", {"2024:06:14 10:00:00"});
    answer({folder});
    QTest::mouseClick(sources->firstButton(), Qt::LeftButton);
    // Three sources now: the two cards and the new folder, though the list shows the folder alone.
    ASSERT_TRUE(allRead(model(), 3));
    ASSERT_EQ(sources->rows().size(), 1);
    EXPECT_EQ(sources->placeholderShown(), "");
    EXPECT_TRUE(Wait::until([&] { return sources->rows().first()->sizeText().startsWith("1 photo \u00B7"); }));

    ASSERT_TRUE(sources->secondButton()->isEnabled());
    // No row is picked by hand before the click; the folder just added is the one that goes.
    QTest::mouseClick(sources->secondButton(), Qt::LeftButton);
    EXPECT_EQ(model().sources().size(), 2) << "the cards stay";
    EXPECT_EQ(sources->placeholderShown(), "Add a folder, or a whole drive");
}

// A screen reader checks a kind of source without a click: the window lists that kind all
// the same.
TEST_F(PMIngestWindow, AKindOfSourceCheckedByAScreenReaderIsTheOneListed)
{
    open();
    PMSourcesSection *sources = view()->sources();
    using Kind = IngestModel::SourceKind;
    // Folders come first because the window opened on the cards, so each step is a real change.
    for (const Kind kind : {Kind::folders, Kind::cards}) {
        screenReaderToggles(sources->kindButton(kind));
        EXPECT_EQ(model().pmSourceKind(), kind);
        EXPECT_TRUE(sources->kindButton(kind)->isChecked());
    }
    EXPECT_EQ(sources->rows().size(), 2) << "the two cards again";
}

TEST_F(PMIngestWindow, ARunEndsInTheModeItStartedInWhateverIsChosenMeanwhile)
{
    open();
    namedFoldersBySequence();
    const Project chosen = project();
    // The window offers no way to choose a project while copying; the model holds to
    // the run's mode even so.
    QObject::connect(&model(), &IngestModel::runningChanged, &model(), [&] {
        // The second condition lets this happen once: when a project is set, later signals leave
        // it alone.
        if (model().isRunning() && !model().project()) {
            model().setProject(chosen);
            model().setClassic(false);
        }
    });
    ingest();
    // The project stays chosen, yet the run that began without it has to end as a plain one, with
    // the plain view and its sequence moved on.
    EXPECT_FALSE(model().projectMode());
    ASSERT_NE(view(), nullptr) << "the folder ingest window again";
    EXPECT_EQ(view()->folders()->sequence()->text(), "009") << "the folder sequence moved on as in any plain run";
    ASSERT_TRUE(model().project());
    EXPECT_FALSE(model().project()->ingested) << "nothing was copied into the project";
}

TEST_F(PMIngestWindow, AFolderThatCannotBeReadSaysSoInsteadOfCountingNothing)
{
    FuseFolder refusing(FuseFolder::Kind::refusing);
    // FUSE is not to be had on each machine, so here a failed mount skips the test, unlike the
    // tmpfs drives in SetUp.
    if (!refusing.isMounted())
        GTEST_SKIP() << refusing.reason().toStdString();
    open();
    PMSourcesSection *sources = view()->sources();
    QTest::mouseClick(sources->kindButton(IngestModel::SourceKind::folders), Qt::LeftButton);
    answer({refusing.path()});
    QTest::mouseClick(sources->firstButton(), Qt::LeftButton);
    ASSERT_TRUE(allRead(model(), 3));
    ASSERT_EQ(sources->rows().size(), 1);
    EXPECT_TRUE(Wait::until([&] { return sources->rows().first()->statusText() == "Can't be read"; }))
        << sources->rows().first()->statusText().toStdString();
    // With folders as the chosen kind the four photos on the cards don't count, so an unreadable
    // folder leaves nothing to copy and blocks the ingest.
    ASSERT_TRUE(settled(model()));
    EXPECT_TRUE(model().blockers().contains("Nothing to copy from the chosen cards."))
        << model().blockers().join('\n').toStdString();
}

// Every control of "Files and metadata" and "Afterwards", used as a user does, reaches
// the ingest: the filters change what the plan copies, renaming what the example shows,
// the buttons open their windows, the rest the settings the run ends by.
TEST_F(PMIngestWindow, EachFilesAndAfterwardsControlActs)
{
    open();
    PMFilesSection *files = view()->files();
    PMAfterSection *after = view()->afterwards();
    // A reference and not a copy, so the checks below see each change as soon as a control has
    // made it.
    const IngestOptions &options = model().options();
    ASSERT_EQ(model().newFiles(), 4);

    // Each choice is made as a screen reader makes it: the state changes, nothing is clicked.
    const auto pick = [](QComboBox *box, const QString &text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    };
    // Nothing on the cards is locked, rated or RAW: each filter leaves nothing to copy,
    // and its first choice brings every photo back.
    const struct
    {
        QComboBox *box;
        QString narrow;
        QString wide;
    } filters[] = {
        {files->lockFilter(), IngestSettings::toString(IngestSettings::LockFilter::locked),
         IngestSettings::toString(IngestSettings::LockFilter::both)},
        {files->kindFilter(), IngestSettings::title(IngestSettings::Filter::raw),
         IngestSettings::title(IngestSettings::Filter::all)},
        {files->minRating(), PMFilesSection::ratingText(1), PMFilesSection::ratingText(0)},
    };
    // Each filter is opened wide again before the next one is narrowed, so a count of 0 comes from
    // one filter alone: 4, then 0, then 4 again.
    for (const auto &filter : filters) {
        SCOPED_TRACE(filter.narrow.toStdString());
        pick(filter.box, filter.narrow);
        ASSERT_TRUE(allRead(model(), 2));
        ASSERT_TRUE(settled(model()));
        EXPECT_EQ(model().newFiles(), 0);
        pick(filter.box, filter.wide);
        ASSERT_TRUE(allRead(model(), 2));
        ASSERT_TRUE(settled(model()));
        EXPECT_EQ(model().newFiles(), 4);
    }

    QList<bool> templatesOpened;
    int sequenceOpened = 0;
    IngestModel::openTemplate = [&](bool local) { templatesOpened.append(local); };
    IngestModel::openSequence = [&] { ++sequenceOpened; };
    files->applyTemplate()->setChecked(true);
    EXPECT_TRUE(options.applyTemplate());
    QTest::mouseClick(files->templateButton(), Qt::LeftButton);
    files->templateSource()->button(int(IngestModel::TemplateSource::global))->setChecked(true);
    EXPECT_EQ(options.templateSource(), IngestModel::TemplateSource::global);
    QTest::mouseClick(files->templateButton(), Qt::LeftButton);
    // The first click came before the switch to the global template and the second after it, hence
    // true for local and then false.
    EXPECT_EQ(templatesOpened, (QList<bool>{true, false}));
    // Found by its accessible name, so the name a screen reader would speak is checked as well.
    QPushButton *sequence = nullptr;
    for (QPushButton *button : files->findChildren<QPushButton *>())
        if (button->accessibleName() == "Set {seqn} var\u2026")
            sequence = button;
    ASSERT_NE(sequence, nullptr);
    QTest::mouseClick(sequence, Qt::LeftButton);
    EXPECT_EQ(sequenceOpened, 1);
    // The hooks are static and refer to this test's local variables, so they are emptied before
    // those go out of scope.
    IngestModel::openTemplate = {};
    IngestModel::openSequence = {};

    // Switched off first, so that switching it on is a real change and has to bring the field back
    // to life.
    files->rename()->setChecked(false);
    EXPECT_FALSE(files->renameTemplate()->isEnabled());
    EXPECT_TRUE(files->exampleLine().startsWith("Sequence = ")) << files->exampleLine().toStdString();
    files->rename()->setChecked(true);
    EXPECT_TRUE(options.pmRename());
    ASSERT_TRUE(files->renameTemplate()->isEnabled());
    retype(files->renameTemplate(), "Gala-{original}");
    EXPECT_EQ(options.renameTemplate(), "Gala-{original}");
    ASSERT_TRUE(settled(model()));
    // The template puts the original name behind the prefix, so IMG_0001.JPG shows as
    // Gala-IMG_0001.JPG. The example may follow the plan a little later, hence the polling.
    EXPECT_TRUE(Wait::until([&] { return files->exampleLine().contains("Gala-IMG_0001.JPG"); }))
        << files->exampleLine().toStdString();

    pick(after->contactSheets(), IngestOptions::toString(IngestModel::ContactSheets::never));
    EXPECT_EQ(options.pmContactSheets(), IngestModel::ContactSheets::never);
    const struct
    {
        QCheckBox *box;
        // A function and not a value, because the setting is read once before the change and again
        // after it.
        std::function<bool()> setting;
    } checks[] = {
        {after->inBackground(), [&] { return options.pmSheetsInBackground(); }},
        {after->eject(), [&] { return options.ejectWhenDone(); }},
        {after->cardDone(), [] { return CardDoneNotice::on(); }},
        {after->prepareStacks(), [&] { return options.prepareStacks(); }},
    };
    // Each box is turned to the opposite of what it was, so the loop holds for either starting
    // value and the change is a real one.
    for (const auto &check : checks) {
        SCOPED_TRACE(check.box->text().toStdString());
        const bool was = check.setting();
        check.box->setChecked(!was);
        EXPECT_EQ(check.setting(), !was);
        EXPECT_EQ(check.box->isChecked(), !was);
    }
}
