// The video ingest window as a user meets it under a real X server: ticking cards, naming
// a camera's videographer, choosing where the copies go, starting and stopping the copy,
// and the rows a finished copy leaves, whose buttons reach the file manager on the session
// bus, the desktop's opener and the card's drive.
#include "Korvelo/IngestWindow/Video/VideoIngestWindow.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "tests/Korvelo/IngestModel/VideoIngestFixture.h"
#include "tests/support/FileManagerStandIn.h"
#include "tests/support/ScreenReaderToggle.h"
#include "tests/support/TmpfsMount.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>

#include <functional>

namespace {

const QString sonyRoll = QString::fromUtf8("Video \u203a 2025-06-14 \u203a %1 \u203a A-Cam (ILCE-7SM3 \u00b71A2B) \u203a A001");

// What the desktop was asked to open.
class Opener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler, so it has to stay a slot
    // called "open" that takes a QUrl; the compiler would not notice a rename.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

class VideoIngestWindowTest : public VideoIngestFixture
{
protected:
    void TearDown() override
    {
        delete m_window;
        IngestServices::setCurrent(IngestServices::standIns());
        VideoIngestFixture::TearDown();
    }

    // Shows a window over the model and keeps it in m_window, where named() and status() look. The
    // folder chooser is replaced by one that answers with m_chosen, read at each press, so a test
    // sets m_chosen before it clicks a button that asks for a folder.
    VideoIngestWindow &open(VideoIngestModel &model)
    {
        m_window = new VideoIngestWindow(model, [this] { ++m_clockShown; });
        m_window->chooseFolder = [this](const QString &) { return m_chosen; };
        m_window->resize(820, 620);
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window));
        return *m_window;
    }

    // Finds a control in two passes, so an accessible name anywhere in the window wins over a
    // matching text. Hidden controls are found too, which is what lets the tests assert that
    // something is not visible. The text is read as a property, so one template serves labels and
    // buttons alike.
    template <typename Widget>
    Widget *named(const QString &name) const
    {
        // Its accessible name first: a label of a row may read what the row's value is named.
        const QList<Widget *> widgets = m_window->findChildren<Widget *>();
        for (Widget *widget : widgets)
            if (widget->accessibleName() == name)
                return widget;
        for (Widget *widget : widgets)
            if (widget->property("text").toString() == name)
                return widget;
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }

    std::string status() const { return named<QLabel>("Status")->text().toStdString(); }
    static void click(QWidget *control) { QTest::mouseClick(control, Qt::LeftButton); }

    // Owned by the fixture: open() creates it and TearDown() deletes it.
    VideoIngestWindow *m_window = nullptr;
    std::optional<QString> m_chosen;
    int m_clockShown = 0;
};

// One window is taken through a whole session, and each step builds on the state the last one
// left. The start button, the name field and the folder labels are looked up once and used again
// after later changes, so the rows already shown must survive an added folder.
TEST_F(VideoIngestWindowTest, tickingNamingAndChoosingFollowTheModelAtEachStep)
{
    sonyCard(path("SONY"));
    clip(path("clips/B.MP4"));
    VideoIngestModel model({path("SONY"), path("clips")});
    ASSERT_TRUE(allRead(model, 2));
    open(model);
    QPushButton *start = named<QPushButton>("Start Copying");
    EXPECT_EQ(status(), "Choose where to copy to.");
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(named<QLabel>("Copy to")->text().toStdString(), "Not set");
    EXPECT_EQ(named<QLabel>("Backup")->text().toStdString(), "None");
    EXPECT_FALSE(named<QPushButton>("No backup")->isVisible()) << "no backup to clear";

    m_chosen = path("D");
    QDir().mkpath(*m_chosen); // a file dialog gives folders that exist
    // Both rows have a button reading "Choose…"; the row's name at the end of the accessible name
    // tells them apart.
    click(named<QPushButton>(QString::fromUtf8("Choose\u2026 Copy to")));
    EXPECT_EQ(model.destination(), path("D"));
    EXPECT_EQ(named<QLabel>("Copy to")->toolTip().toStdString(), path("D").toStdString());
    EXPECT_EQ(status(), "Copying 2 cards, 2 clips, 4 kB.");
    EXPECT_TRUE(start->isEnabled());
    m_chosen = path("backup");
    QDir().mkpath(*m_chosen);
    click(named<QPushButton>(QString::fromUtf8("Choose\u2026 Backup")));
    ASSERT_EQ(model.backup(), path("backup"));
    click(named<QPushButton>("No backup"));
    EXPECT_FALSE(model.backup()) << "None clears the backup";

    QLabel *sonyFolder = named<QLabel>("Roll folder of SONY");
    QLabel *clipsFolder = named<QLabel>("Roll folder of clips");
    EXPECT_EQ(sonyFolder->text().toStdString(), (QString::fromUtf8("\u2192 ") + sonyRoll.arg("Unnamed camera 1A2B")).toStdString());
    EXPECT_TRUE(clipsFolder->isVisible());
    // Cards keep the order of the paths given to the model, so clips is index 1. Unticking it
    // takes the status from 2 clips and 4 kB to 1 clip and 2 kB.
    click(named<QCheckBox>("Copy clips"));
    EXPECT_FALSE(model.cards()[1].selected);
    EXPECT_FALSE(clipsFolder->isVisible()) << "an unticked card goes nowhere";
    EXPECT_EQ(status(), "Copying 1 card, 1 clips, 2 kB.");

    // The roll folder shown follows each keystroke of the videographer's name.
    QLineEdit *name = named<QLineEdit>("Videographer of SONY");
    name->setFocus();
    QString typed;
    // Keys go in one at a time, so the folder must read A, then An, then Ann. A refresh that
    // rewrote the field between keys would show up here as lost or altered text.
    for (const QString key : {"A", "n", "n"}) {
        QTest::keyClicks(name, key);
        typed += key;
        EXPECT_EQ(sonyFolder->text().toStdString(), (QString::fromUtf8("\u2192 ") + sonyRoll.arg(typed)).toStdString());
        EXPECT_EQ(name->text(), typed) << "the field keeps what is typed";
    }
    // The name is stored while it is typed, before any copy starts, under a key whose last four
    // characters are the 1A2B shown in the roll folder.
    EXPECT_EQ(Defaults::standard().value("cameraOwners").toMap().value("S01A1A2B").toString(), "Ann");
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_FALSE(Defaults::standard().value("cameraOwners").toMap().contains("S01A1A2B")) << "a cleared name is forgotten";
    EXPECT_EQ(sonyFolder->text().toStdString(), (QString::fromUtf8("\u2192 ") + sonyRoll.arg("Unnamed camera 1A2B")).toStdString());

    click(named<QPushButton>("Show Camera Clock"));
    EXPECT_EQ(m_clockShown, 1);
    clip(path("more/C.MP4"));
    m_chosen = path("more");
    click(named<QPushButton>(QString::fromUtf8("Add a Folder of Clips\u2026")));
    ASSERT_TRUE(allRead(model, 3));
    EXPECT_TRUE(named<QCheckBox>("Copy more")->isChecked()) << "an added folder is listed, ticked";
    // With clips already unticked, this leaves SONY as the one card in the run.
    click(named<QCheckBox>("Copy more"));

    // Start, then Stop at once: the window says it is copying until the run has ended.
    click(start);
    // Checked straight after the click, with no wait: the press itself must switch the window to
    // its copying state.
    EXPECT_EQ(status(), "Copying and checking\u2026");
    EXPECT_EQ(start->text().toStdString(), "Stop");
    EXPECT_FALSE(named<QCheckBox>("Copy SONY")->isEnabled());
    EXPECT_FALSE(name->isEnabled());
    click(start);
    // The run counts as over only when the reports are written as well, so both conditions are
    // awaited before the final status is read.
    ASSERT_TRUE(Wait::until([&] { return model.finished() && !model.writingReports(); }, std::chrono::seconds(60)));
    EXPECT_EQ(status(), "Done.");
    EXPECT_EQ(start->text().toStdString(), "Start Copying");
    EXPECT_TRUE(named<QCheckBox>("Copy SONY")->isEnabled());
}

TEST_F(VideoIngestWindowTest, aFinishedCardShowsItsRollWhoseButtonsReachTheDesktop)
{
    // Takes the services now in force and swaps in the real report writer alone, because the test
    // opens a report that must exist on disk.
    IngestServices services = IngestServices::current();
    services.videoReports = VideoReports::write;
    IngestServices::setCurrent(std::move(services));
    FileManagerStandIn fileManager;
    ASSERT_TRUE(fileManager.isRegistered());
    Opener opener;
    QDesktopServices::setUrlHandler("file", &opener, "open");
    // A real mount of 8 << 20, that is 8,388,608 bytes, since the eject at the end is judged by
    // whether the drive is still mounted.
    TmpfsMount drive(8 << 20);
    if (!drive.isMounted())
        GTEST_SKIP() << drive.reason().toStdString();
    sonyCard(drive.path());
    // Its recording time puts the folder's clip on its day's timeline.
    const QDateTime recorded(QDate(2025, 6, 14), QTime(10, 0));
    TestVideos::filmedClock(path("clips/B.MP4"), recorded, 0, 1, recorded);
    // The model is built with the clips folder alone; the drive joins through this mount list when
    // refreshVolumes() runs. That makes clips card 0 with roll A001 and the drive card 1 with roll
    // B001.
    Volumes::shared().setFakeMounts({fakeMount("/", "ext4"), fakeMount(drive.path(), "exfat")});
    VideoIngestModel model({path("clips")});
    model.setDestination(chosenFolder(path("D")));
    model.refreshVolumes();
    ASSERT_TRUE(allRead(model, 2));
    open(model);
    const QString card = QFileInfo(drive.path()).fileName();

    click(named<QPushButton>("Start Copying"));
    ASSERT_TRUE(Wait::until([&] { return model.finished() && !model.writingReports(); }, std::chrono::seconds(60)));
    EXPECT_EQ(status(), "Done. Each day's sync timeline opens in Final Cut or DaVinci Resolve.");
    // The folder of clips was listed first and took the letter A.
    EXPECT_EQ(named<QLabel>("Roll of " + card)->text().toStdString(),
              "B001: 1 clip, 0 min 1 s. Camera Clock not filmed: times are the camera's own.");
    // The search also returns hidden buttons, so only the visible ones are counted.
    QList<QPushButton *> ejects;
    for (QPushButton *button : m_window->findChildren<QPushButton *>())
        if (button->text() == "Eject" && button->isVisible())
            ejects.append(button);
    ASSERT_EQ(ejects.size(), 1) << "a folder is not ejected";

    QList<QPushButton *> reports;
    for (QPushButton *button : m_window->findChildren<QPushButton *>())
        if (button->text() == "Open Report" && button->isVisible())
            reports.append(button);
    ASSERT_EQ(reports.size(), 2);
    // The first report belongs to the first card listed, hence the A001 ending expected below.
    click(reports[0]);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(QFile::exists(opener.opened[0].toLocalFile())) << opener.opened[0].toString().toStdString();
    EXPECT_TRUE(opener.opened[0].toLocalFile().endsWith(" A001.html"));
    for (QPushButton *button : m_window->findChildren<QPushButton *>())
        if (button->text() == "Show in File Manager" && button->isVisible()) {
            click(button);
            break;
        }
    // The request travels over the session bus and arrives later, unlike the opener's direct call
    // above, so it has to be waited for.
    ASSERT_TRUE(Wait::until([&] { return !fileManager.shownPaths().isEmpty(); }));
    EXPECT_EQ(fileManager.shownPaths(), QStringList{path("D/") + model.cards()[0].result->folder});
    QDesktopServices::unsetUrlHandler("file");
    ASSERT_EQ(model.timelines().size(), 1);
    const QString timeline = model.timelines().first();
    click(named<QPushButton>("Open " + QFileInfo(timeline).completeBaseName()));
    // The roll's folder was shown earlier, so waiting for a list of exactly the timeline tells the
    // new request from the old one.
    ASSERT_TRUE(Wait::until([&] { return fileManager.shownPaths() == QStringList{timeline}; }))
        << "the timeline is shown in the file manager, not opened";

    click(ejects[0]);
    // While the drive is mounted, the root of the file system holding its path is that path
    // itself; once it is unmounted, the two differ.
    EXPECT_TRUE(Wait::until([&] { return QStorageInfo(drive.path()).rootPath() != drive.path(); }, std::chrono::seconds(30)))
        << "the card's drive is let go";
}

TEST_F(VideoIngestWindowTest, inProjectModeTheWindowSaysWhichProjectAndWhetherItHasABackup)
{
    clip(path("clips/B.MP4"));
    VideoIngestModel model({path("clips")});
    ASSERT_TRUE(allRead(model, 1));
    open(model);
    click(named<QPushButton>("Project Ingest"));
    EXPECT_TRUE(model.projectMode());
    EXPECT_EQ(named<QPushButton>("Project")->text().toStdString(), "Choose a project");
    EXPECT_EQ(status(), "Choose a project.");
    EXPECT_FALSE(named<QLabel>("Roll folder of clips")->isVisible()) << "no project, no roll folder";

    Project summit;
    summit.name = QStringLiteral("Summit");
    summit.firstDay = QDateTime(QDate(2025, 6, 14), QTime(0, 0));
    summit.folder = path("Summit 2025");
    const QString shape = QString::fromUtf8(" › Video › Day › videographer › A-Cam › A001");
    // The same project is set twice, first without a backup and then with one, so the window must
    // take in a change to the backup alone.
    for (const std::optional<QString> &backup : {std::optional<QString>(), std::optional<QString>(path("Backup"))}) {
        summit.backupPath = backup;
        model.setProject(summit);
        EXPECT_EQ(named<QPushButton>("Project")->text().toStdString(),
                  (QString::fromUtf8("Summit — ") + summit.datesText()).toStdString());
        // Every visible line starting with "Into " is gathered, so a second or leftover line fails
        // the comparison too. The line carries the folder's name, Summit 2025, while the button
        // carries the project's name, Summit.
        QStringList lines;
        for (QLabel *label : m_window->findChildren<QLabel *>())
            if (label->isVisible() && label->text().startsWith("Into "))
                lines.append(label->text());
        EXPECT_EQ(lines.join('\n').toStdString(),
                  ("Into Summit 2025" + shape + (backup ? ", and its backup" : " (no backup set for this project)")).toStdString());
    }
    EXPECT_TRUE(named<QLabel>("Roll folder of clips")->isVisible());
    click(named<QPushButton>("Just Ingest"));
    EXPECT_FALSE(model.projectMode());
}

// A screen reader checks a mode or ticks a card without a click: the model follows all the
// same.
TEST_F(VideoIngestWindowTest, aModeOrCardCheckedByAScreenReaderIsTheModelsChoice)
{
    clip(path("clips/B.MP4"));
    VideoIngestModel model({path("clips")});
    ASSERT_TRUE(allRead(model, 1));
    open(model);
    // The order matters, as all four cases act on one window: the card starts ticked, so the first
    // "Copy clips" unticks it and the second ticks it again.
    const struct
    {
        const char *control;
        std::function<bool()> chosen;
    } cases[] = {
        {"Project Ingest", [&] { return model.projectMode(); }},
        {"Just Ingest", [&] { return !model.projectMode(); }},
        {"Copy clips", [&] { return !model.cards().first().selected; }},
        {"Copy clips", [&] { return model.cards().first().selected; }},
    };
    for (const auto &each : cases) {
        screenReaderToggles(named<QAbstractButton>(QString::fromUtf8(each.control)));
        EXPECT_TRUE(each.chosen()) << each.control;
    }
}

#include "VideoIngestWindowTests.moc"
#include "tests/support/ChosenFolder.h"
