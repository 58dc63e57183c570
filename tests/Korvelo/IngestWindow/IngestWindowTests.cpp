/*
 * Runs whole ingests through the real window and checks what it says against the files on disk,
 * the model and the log. The usual path is to fill a card, set a project on the window's model,
 * wait until the card is read and planned, click Start and wait for the end. Each of the three
 * fixtures prepares a different starting point: mounted cards, no project or an earlier one, and
 * cameras nobody owns. They share settings in Defaults with the whole process, so stored projects,
 * owners and frames must be set or removed before a window is built, because it may read them at
 * once.
 */
#include "Korvelo/IngestWindow/IngestWindow.h"

#include "Korvelo/Common/Text/ShownText.h"
#include "Korvelo/IngestWindow/Wizard/CardsStep.h"
#include "Korvelo/IngestWindow/Wizard/IngestFooter.h"
#include "Korvelo/IngestWindow/Shared/IngestModeSwitch.h"
#include "Korvelo/IngestWindow/Wizard/IngestWizardView.h"
#include "Korvelo/IngestWindow/Wizard/StepCard.h"
#include "Korvelo/IngestWindow/FolderIngest/PMIngestView.h"
#include "Korvelo/IngestWindow/Wizard/ProjectStep.h"
#include "Korvelo/IngestWindow/Wizard/WizardCardRow.h"
#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "tests/Korvelo/IngestModel/RunFixture.h"
#include "tests/support/ChosenFolder.h"
#include "tests/support/MixedCard.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TmpfsMount.h"

#include <QAccessible>
#include <QDirIterator>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The real window on a project, with cards mounted as tmpfs file systems.
class IngestWindowRun : public RunFixture
{
protected:
    // Names an owner for a camera model beforehand. A camera nobody owns is a blocker, as the test
    // of "All mine" shows, and the copy runs need blockers() to be empty before they press Start.
    void SetUp() override
    {
        RunFixture::SetUp();
        Defaults::standard().setValue("cameraOwners", QVariantMap{{"model:Canon EOS R5", "Ann"}});
        Defaults::standard().remove(IngestWindow::frameKey);
    }

    void TearDown() override
    {
        Defaults::standard().remove(IngestWindow::frameKey);
        RunFixture::TearDown();
    }

    // Mounts two cards of `photos` photos each and tells the model's drive watch of them.
    bool plugCards(int photos)
    {
        // Taken by reference, so the mounts stay in m_cards after this returns. Not every machine
        // lets a test mount a file system: the reason is kept and the calling test is skipped with
        // it instead of failing.
        for (auto &card : m_cards) {
            card = std::make_unique<TmpfsMount>(64'000'000);
            if (!card->isMounted()) {
                m_reason = card->reason();
                return false;
            }
        }
        // The photos are written before the mounts are announced, so a model never meets a
        // half-filled card. The two cards must hold different photos: two cards of 3 are expected
        // to give "Copying 6 files" and 6 files in the project's folder.
        fillCard(m_cards[0]->path(), photos);
        fillCard(m_cards[1]->path(), photos, photos);
        IngestModel::ignoreVolumes = false;
        // The cards are announced as vfat although they are tmpfs, so that they look like camera
        // cards to the drive watch.
        Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(m_cards[0]->path(), "vfat"),
                                         fakeMount(m_cards[1]->path(), "vfat")});
        return true;
    }

    Project eventProject(bool withBackup)
    {
        Project made = project();
        // The path is set and the folder made before the project is saved again, so the saved
        // project knows its backup. Without a backup the path stays as project() left it.
        if (withBackup) {
            made.backupPath = chosenFolder(m_base + "/Backup/Summit");
            QDir().mkpath(*made.backupPath);
            made.save();
        }
        return made;
    }

    // The window on the project once both cards are read and planned.
    std::unique_ptr<IngestWindow> openWindow(const Project &onProject)
    {
        // Uses EXPECT and not ASSERT because an ASSERT can only return from a void function. A
        // card that isn't read in time is therefore reported here, and the test goes on with the
        // window as it is.
        auto window = std::make_unique<IngestWindow>();
        window->model().setProject(onProject);
        window->show();
        EXPECT_TRUE(allRead(window->model(), 2));
        EXPECT_TRUE(settled(window->model()));
        return window;
    }

    // Gives the first match, or an empty text when no label has the name, so a missing label fails
    // the caller's comparison instead of crashing it.
    static QString labelText(const QWidget *within, const QString &accessibleName)
    {
        for (const QLabel *label : within->findChildren<QLabel *>())
            if (label->accessibleName() == accessibleName)
                return label->text();
        return {};
    }

    // Every label's text `within` shows, in the order the labels were made.
    static QStringList shownTexts(const QWidget *within)
    {
        QStringList texts;
        // Visibility is judged against the window, so a label inside a collapsed or hidden part of
        // the row is left out even if it wasn't hidden itself.
        for (const QLabel *label : within->findChildren<QLabel *>())
            if (label->isVisibleTo(within->window()) && !label->text().isEmpty())
                texts.append(label->text());
        return texts;
    }

    // Counts in subfolders as well, since a run may sort photos into folders of its own. Files
    // with other endings, such as a log, don't change the number.
    static qsizetype filesBelow(const QString &folder)
    {
        qsizetype count = 0;
        QDirIterator it(folder, {"*.JPG"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        return count;
    }

    // Runs both cards through the window and gives the footer's lines at the start of the
    // run and at its end.
    void copyBothCards(bool withBackup, const QString &result)
    {
        // GTEST_SKIP returns from this helper alone. The tests that call it do nothing afterwards,
        // so nothing runs without cards.
        if (!plugCards(3))
            GTEST_SKIP() << m_reason.toStdString();
        auto window = openWindow(eventProject(withBackup));
        IngestModel &model = window->model();
        ASSERT_TRUE(window->wizard());
        // These row pointers are used again after the run, so the rows have to survive it: the run
        // updates them in place.
        const QList<WizardCardRow *> rows = window->wizard()->cardsStep()->rows();
        ASSERT_EQ(rows.size(), 2);
        for (const WizardCardRow *row : rows) {
            EXPECT_TRUE(labelText(row, "Card counts").startsWith("3 files, ")) << labelText(row, "Card counts").toStdString();
            EXPECT_TRUE(labelText(row, "Card counts").endsWith(" · all new"));
            bool previewShown = false;
            // The arrow at the start shows that the row already previews a destination, before
            // anything is copied.
            for (const ElidedLabel *label : row->findChildren<ElidedLabel *>())
                previewShown |= label->accessibleName() == "Destination" && label->fullText().startsWith("→ ");
            EXPECT_TRUE(previewShown);
        }
        IngestFooter *footer = window->wizard()->footer();
        ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
        EXPECT_TRUE(footer->shownLines().first().startsWith("Copying 6 files ("));

        QStringList linesAtStart;
        bool stepsDisabled = false;
        // The state at the start is short-lived, so it is recorded inside the signal and not after
        // the click. Qt calls slots in the order they were connected, so what the window connected
        // when it was built has already run. The isEmpty() test keeps the first record if the
        // signal comes again.
        QObject::connect(&model, &IngestModel::runningChanged, window.get(), [&] {
            if (model.isRunning() && linesAtStart.isEmpty()) {
                linesAtStart = footer->shownLines();
                stepsDisabled = !window->wizard()->steps().first()->isEnabled();
            }
        });
        QTest::mouseClick(footer->startButton(), Qt::LeftButton);
        ASSERT_TRUE(finished(model));
        // value(0) gives an empty text when the list is empty, so a run that never started fails
        // this check instead of reading past the end.
        EXPECT_EQ(linesAtStart.value(0), "Copying…");
        EXPECT_TRUE(stepsDisabled);
        // The model may be finished while work is still queued. The queue is emptied first, and
        // the footer's first line is then polled until it shows the final result.
        m_queue->waitUntilIdle();
        EXPECT_TRUE(Wait::until([&] { return footer->shownLines().value(0) == result; }))
            << footer->shownLines().join('\n').toStdString();
        // Two cards of 3 photos make 6 files, and a backup must hold the same 6. Counting on disk
        // keeps the test from relying on the window's own words.
        EXPECT_EQ(filesBelow(model.project()->folder), 6);
        if (withBackup) {
            EXPECT_EQ(filesBelow(*model.project()->backupPath), 6);
        }
        for (const WizardCardRow *row : rows)
            EXPECT_EQ(labelText(row, "Card status"), "Verified · safe to format");

        // Done takes the window back to where it was before the run: the model is no longer
        // finished, Start returns and the steps, disabled during the copy, can be used again.
        ASSERT_TRUE(footer->doneButton()->isVisible());
        QTest::mouseClick(footer->doneButton(), Qt::LeftButton);
        EXPECT_FALSE(model.isFinished());
        EXPECT_TRUE(footer->startButton()->isVisible());
        EXPECT_TRUE(window->wizard()->steps().first()->isEnabled());
    }

    // Members of the fixture, so the mounts outlast the window a test opens on them.
    std::array<std::unique_ptr<TmpfsMount>, 2> m_cards;
    QString m_reason;
};

} // namespace

TEST_F(IngestWindowRun, TwoCardsAreCopiedBackedUpAndReported)
{
    copyBothCards(true, "All copied, backed up and verified.");
}

TEST_F(IngestWindowRun, AProjectWithoutBackupNeverClaimsOne)
{
    copyBothCards(false, "All copied and verified.");
}

TEST_F(IngestWindowRun, ClosingDuringACopyAsksAndStopAndCloseKeepsWhatWasVerified)
{
    // 150 photos on each card leave the copy still running when the first ones are verified, which
    // is when the second close has to come.
    if (!plugCards(150))
        GTEST_SKIP() << m_reason.toStdString();
    auto window = openWindow(eventProject(false));
    IngestModel &model = window->model();
    QStringList asked;
    int answer = 0; // "Keep Copying" first
    // Answers in place of the alert box by giving the index of a button: 0 keeps copying, 1 stops
    // and closes. The lambda reads answer at the time of the call, so changing the variable later
    // changes the reply.
    window->alertRunner = [&](const Alert &alert) {
        asked.append(alert.message);
        EXPECT_EQ(alert.buttons, QStringList({"Keep Copying", "Stop and Close"}));
        return answer;
    };
    bool keptOpen = false;
    bool stopped = false;
    QObject::connect(&model, &IngestModel::runningChanged, window.get(), [&] {
        // The first close comes as soon as the run starts and is answered with 0, so the window
        // must stay open. asked is filled by that close, which keeps this branch from running a
        // second time.
        if (model.isRunning() && asked.isEmpty()) {
            window->close();
            keptOpen = window->isVisible();
        }
    });
    QObject::connect(&model, &IngestModel::sourcesChanged, window.get(), [&] {
        const auto &sources = model.sources();
        const bool someVerified = std::any_of(sources.cbegin(), sources.cend(),
                                              [](const IngestSource &s) { return s.progress && s.progress->copied > 0; });
        // The second close waits until at least one photo is verified, so that there is something
        // to keep. stopped is set before close(), because stopping may send sourcesChanged again
        // and would otherwise ask a third time.
        if (model.isRunning() && someVerified && !stopped) {
            stopped = true;
            answer = 1;
            window->close();
        }
    });
    QTest::mouseClick(window->wizard()->footer()->startButton(), Qt::LeftButton);
    ASSERT_TRUE(finished(model));
    EXPECT_EQ(asked, QStringList({"Copying is still running.", "Copying is still running."}));
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(window->isVisible());
    // Adds up what both cards report as copied and compares it with the files on disk. A
    // half-copied file left behind would make the disk count larger than the sum.
    int verified = 0;
    for (const IngestSource &source : model.sources()) {
        ASSERT_TRUE(source.progress);
        verified += source.progress->copied;
    }
    EXPECT_GT(verified, 0);
    EXPECT_EQ(filesBelow(model.project()->folder), verified) << "every verified copy stays, nothing half-copied";
}

// A card that keeps a QuickTime clip, a 360 recording and a HEIC without a capture date
// beside its photos: the window calls the clips videos and the HEIC undated wherever it
// counts them (the plan on the card's row, the row's result, the footer), never dating
// the HEIC today, and says what the log says.
TEST_F(IngestWindowRun, VideosAreCalledVideosAndAnUndatedPhotoUndatedAsTheLogSays)
{
    // An ordinary folder serves as the card here, so this test needs no mount and is never
    // skipped.
    const QString card = fillCard(m_base + "/Card", 2);
    ASSERT_TRUE(MixedCard::addClipsAndAnUndatedPhoto(card));
    IngestWindow window;
    IngestModel &model = window.model();
    model.setProject(project());
    window.show();
    ASSERT_TRUE(readAndPlanned(model, {card}));
    ASSERT_TRUE(window.wizard());
    const QList<WizardCardRow *> rows = window.wizard()->cardsStep()->rows();
    ASSERT_EQ(rows.size(), 1);
    const WizardCardRow *row = rows.first();

    const QStringList planned = shownTexts(row);
    // The clips' date lies 6 days after the project's day, 14 June, which gives 20 Jun. The HEIC
    // has no date to compare and gets a line of its own.
    EXPECT_TRUE(planned.contains("2 videos from 20 Jun (6 days after)")) << planned.join('\n').toStdString();
    EXPECT_TRUE(planned.contains("1 photo without a capture date")) << planned.join('\n').toStdString();
    const QString today = QLocale().toString(QDate::currentDate(), "d MMM");
    // filter() keeps the texts that contain today's date, so an empty list means no label on the
    // row names it. A photo without a capture date could easily be given the file's own date,
    // which is today.
    EXPECT_EQ(planned.filter(today), QStringList()) << "nothing on the card was taken today";

    IngestFooter *footer = window.wizard()->footer();
    ASSERT_TRUE(model.blockers().isEmpty()) << model.blockers().join('\n').toStdString();
    QTest::mouseClick(footer->startButton(), Qt::LeftButton);
    ASSERT_TRUE(finished(model));
    const QStringList lines = footer->shownLines();
    // The footer gives one line for each reason, other dates and no capture date, while the row's
    // status and the log add them up as "1 photo and 2 videos". Both forms must warn against
    // formatting the card.
    EXPECT_TRUE(lines.contains("2 videos were left on Card (other dates). Don't format it until they're safe elsewhere."))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("1 photo was left on Card (no capture date). Don't format it until they're safe elsewhere."))
        << lines.join('\n').toStdString();
    EXPECT_EQ(labelText(row, "Card status"), "Verified · 1 photo and 2 videos left on the card · don't format yet");
    const QString log = QString::fromUtf8(TestFiles::contents(model.logURL()));
    EXPECT_TRUE(log.contains("1 photo and 2 videos left on the card: don't format it")) << log.toStdString();
    EXPECT_EQ(filesBelow(model.project()->folder), 2) << "the photos of the project's day";
}

namespace {

// The window on a machine with no project, or one project the photographer may leave for a
// plain ingest; new projects go into a projects folder already chosen, without a backup.
class IngestWindowNewProject : public ReplanFixture
{
protected:
    // No project listed, and a projects folder of its own for the next one.
    void startOver(const QString &projects)
    {
        QDir().mkpath(projects);
        Defaults &settings = Defaults::standard();
        // Values left by an earlier pass or test would change the new project's folder name, its
        // catalog or the mode the window opens in, so they are cleared before the two known
        // settings are written.
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, NewProjectForm::addDateKey,
                                   NewProjectForm::makeCatalogKey, IngestWindow::frameKey})
            settings.remove(key);
        settings.setValue(NewProjectForm::rootKey, projects);
        settings.setValue(NewProjectForm::backupOnKey, false);
    }

    void TearDown() override
    {
        for (const QString &key : {ProjectStore::projectsKey, ProjectStore::currentKey, NewProjectForm::rootKey,
                                   NewProjectForm::backupOnKey, IngestWindow::frameKey})
            Defaults::standard().remove(key);
        ReplanFixture::TearDown();
    }

    // The project the photographer worked on before, listed and current.
    void earlierProject()
    {
        const Project summit = project();
        ProjectStore::add(summit);
        ProjectStore::setCurrent(summit);
    }

    // Fills the New Project sheet the window shows with a name and creates the project.
    static void createProject(IngestWindow &window, const QString &name)
    {
        NewProjectView *sheet = nullptr;
        // Searches again at each poll, because the sheet may not exist yet when the wait begins.
        // Hidden sheets are passed over.
        ASSERT_TRUE(Wait::until([&] {
            for (NewProjectView *shown : window.findChildren<NewProjectView *>())
                if (shown->isVisible())
                    sheet = shown;
            return sheet != nullptr;
        })) << "the New Project sheet opens";
        QLineEdit *nameField = nullptr;
        QPushButton *create = nullptr;
        for (QLineEdit *field : sheet->findChildren<QLineEdit *>())
            if (field->accessibleName() == "Project name")
                nameField = field;
        for (QPushButton *button : sheet->findChildren<QPushButton *>())
            if (button->accessibleName() == "Create Project")
                create = button;
        // A failed ASSERT leaves only this helper, so the caller has to look at HasFatalFailure()
        // before it goes on.
        ASSERT_TRUE(nameField && create);
        // Types and clicks as a user would, so the sheet's own handling of input is tested too and
        // not just its form.
        QTest::keyClicks(nameField, name);
        QTest::mouseClick(create, Qt::LeftButton);
        // The sheet closes when the project is created. If it is still open, the form's error is
        // printed as the reason.
        ASSERT_FALSE(sheet->isVisible()) << sheet->form().error.value_or("").toStdString();
    }

    // Chooses the entry `text` of the menu of the tool button named `button` in `within`.
    static void chooseFromMenu(const QWidget *within, const QString &button, const QString &text)
    {
        QToolButton *opener = nullptr;
        // Only a visible button counts, since a layout that isn't shown may hold a button of the
        // same name.
        for (QToolButton *candidate : within->findChildren<QToolButton *>())
            if (candidate->accessibleName() == button && candidate->isVisible())
                opener = candidate;
        ASSERT_TRUE(opener && opener->menu());
        // Sent by hand because the menu is never popped up here, and entries filled in on opening
        // would be missing without it.
        emit opener->menu()->aboutToShow();
        for (QAction *action : opener->menu()->actions())
            if (action->text() == text) {
                // Returns straight after the trigger: the entry may change the layout, and the
                // menu being walked through could go with it. Reaching the end of the loop means
                // that no entry matched.
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << text.toStdString();
    }
};

} // namespace

TEST_F(IngestWindowNewProject, AProjectCreatedInTheWindowIsTheOneItIngestsInto)
{
    // Each way is a starting point and the action that asks for a new project from there. earlier
    // says whether a project is stored beforehand, and so also whether the window opens in project
    // mode.
    const struct
    {
        const char *name;
        bool earlier;
        std::function<void(IngestWindow &)> ask;
    } ways[] = {
        {"Project Ingest with no project yet", false,
         [](IngestWindow &window) { QTest::mouseClick(window.plainView()->modeSwitch()->projectIngest(), Qt::LeftButton); }},
        {"the plain layout's project menu, after leaving a project for Just Ingest", true,
         [](IngestWindow &window) {
             QTest::mouseClick(window.wizard()->modeSwitch()->justIngest(), Qt::LeftButton);
             // Leaving the project replaces the wizard with the plain layout, so the menu can be
             // looked for only once that layout is visible.
             ASSERT_TRUE(Wait::until([&] { return window.plainView() && window.plainView()->isVisible(); }));
             chooseFromMenu(window.plainView(), "Project", "New Project\u2026");
         }},
        {"the wizard's project step", true,
         [](IngestWindow &window) { chooseFromMenu(window.wizard()->projectStep(), "Change", "New Project…"); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Each way gets a projects folder of its own, because all three create a project with the
        // same name and would otherwise meet the folder made by the one before.
        startOver(m_base + "/Projects/" + way.name);
        if (way.earlier)
            earlierProject();
        // Built only after the settings are in place, since the window chooses its mode from the
        // stored project when it is made.
        IngestWindow window;
        window.show();
        ASSERT_EQ(window.model().projectMode(), way.earlier);
        way.ask(window);
        // An ASSERT that fails inside ask() ends just that function, so the test must stop here
        // itself.
        if (HasFatalFailure())
            return;

        createProject(window, "Harbour Gala");
        if (HasFatalFailure())
            return;

        IngestModel &model = window.model();
        ASSERT_TRUE(model.project());
        EXPECT_EQ(model.project()->name, "Harbour Gala");
        EXPECT_TRUE(model.projectMode());
        ASSERT_TRUE(Wait::until([&] { return window.wizard() && window.wizard()->isVisible(); })) << "the project ingest shows";
        EXPECT_TRUE(window.wizard()->modeSwitch()->projectIngest()->isChecked());
        // The model and the store must agree: a project known to the window alone would not be the
        // current one at the next opening.
        ASSERT_TRUE(ProjectStore::current());
        EXPECT_EQ(ProjectStore::current()->folder, model.project()->folder);
        // Lets the planning for the new project finish before the window goes at the end of this
        // pass.
        EXPECT_TRUE(settled(model));
    }
}

namespace {

// The wizard on a project and a card of several camera models nobody owns yet.
class IngestWindowOwners : public ReplanFixture
{
protected:
    void TearDown() override
    {
        for (const QString &key : {MetadataTemplate::key, IngestWindow::frameKey, CameraOwners::ownersKey, CameraOwners::labelsKey,
                                   CameraOwners::modelsKey})
            Defaults::standard().remove(key);
        ReplanFixture::TearDown();
    }

    // One photo of each model in a card folder of its own.
    QString card(const QString &name)
    {
        const QString folder = m_base + u'/' + name + "/DCIM/100MIXED";
        QDir().mkpath(folder);
        // The index fills the last digit of the seconds, so the times run from 10:00:00 to
        // 10:00:03 and the names from IMG_0001.JPG to IMG_0004.JPG. More than ten models would
        // make a time that isn't valid.
        for (qsizetype i = 0; i < models.size(); ++i) {
            Fixtures::JpegFields fields;
            fields.dateTimeOriginal = QStringLiteral("2024:06:14 10:00:0%1").arg(i);
            fields.model = models[i];
            Fixtures::writeJpeg(folder, QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), fields);
        }
        return m_base + u'/' + name;
    }

    template<typename Widget>
    static QList<Widget *> named(const QWidget *within, const QString &name)
    {
        QList<Widget *> found;
        // isVisible() is true only once the window is shown, so calls made before show() find
        // nothing.
        for (Widget *widget : within->findChildren<Widget *>())
            if (widget->accessibleName() == name && widget->isVisible())
                found.append(widget);
        return found;
    }

    const QStringList models{"Canon EOS R5", "Canon EOS R6", "NIKON Z 9", "ILCE-7M4"};
};

} // namespace

TEST_F(IngestWindowOwners, AllMineGivesEveryCameraNobodyOwnsToThePhotographerInOneClick)
{
    // The name to give comes from one of two places. In the first way the template already has it
    // and the button works at once; in the second the template is empty and the button waits until
    // a name is typed for one camera.
    const struct
    {
        const char *name;
        QString creator; // in the metadata template
        QString typed;   // for the first camera, before "All mine"
        QString owner;
    } ways[] = {
        {"the creator of the metadata template", "Ann Lee", "", "Ann Lee"},
        {"the name typed for one camera", "", "Ben Obi", "Ben Obi"},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // The first pass gives all four cameras an owner. Unless that is forgotten, the second
        // pass would have no camera left to ask about.
        for (const QString &key : {CameraOwners::ownersKey, CameraOwners::labelsKey, CameraOwners::modelsKey})
            Defaults::standard().remove(key);
        MetadataTemplate metadata;
        if (!way.creator.isEmpty())
            metadata.values.insert("Creator/Photographer", way.creator);
        // Stored even when it is empty, so that the creator from the first pass doesn't remain for
        // the second.
        MetadataTemplate::setGlobal(metadata);
        IngestWindow window;
        IngestModel &model = window.model();
        model.setProject(project());
        window.show();
        ASSERT_TRUE(readAndPlanned(model, {card(way.name)}));
        ASSERT_TRUE(window.wizard());
        // One field for each of the four models, and below as many blockers, since a camera
        // without an owner holds up the copy.
        ASSERT_TRUE(Wait::until([&] { return named<QLineEdit>(&window, "Whose camera?").size() == models.size(); }));
        EXPECT_EQ(model.blockers().filter("Whose camera").size(), models.size());
        const QList<QPushButton *> allMine = named<QPushButton>(&window, "All mine");
        ASSERT_EQ(allMine.size(), 1);
        QPushButton *button = allMine.first();
        // The visible text names the owner and so changes, while a screen reader must keep finding
        // the button under the fixed name "All mine".
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_EQ(accessible->text(QAccessible::Name), "All mine");
        if (!way.typed.isEmpty()) {
            EXPECT_FALSE(button->isEnabled()) << "no name to give yet";
            EXPECT_FALSE(button->toolTip().isEmpty()) << "and it says why";
            // Typing is enough, with no Enter: the button must take up the name from the first
            // field and become usable.
            QTest::keyClicks(named<QLineEdit>(&window, "Whose camera?").first(), way.typed);
        }
        ASSERT_TRUE(button->isEnabled());
        EXPECT_TRUE(button->text().contains(way.owner)) << button->text().toStdString();

        QTest::mouseClick(button, Qt::LeftButton);

        // Owners are stored under "model:" and the camera's name, for example "model:NIKON Z 9".
        // In the second way this includes the three cameras for which nothing was typed.
        for (const QString &camera : models)
            EXPECT_EQ(CameraOwners::name("model:" + camera), way.owner) << camera.toStdString();
        // New owners lead to a new plan, so the blockers are read only after the model has
        // settled.
        ASSERT_TRUE(settled(model));
        EXPECT_EQ(model.blockers().filter("Whose camera"), QStringList());
        EXPECT_FALSE(button->isVisible()) << "nothing left to answer";
    }
}
