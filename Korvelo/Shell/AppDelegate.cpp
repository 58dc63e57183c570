/*
 * Builds the application's wiring and runs its start-up. The constructor fills the callbacks
 * through which windows reach one another by way of this delegate. didFinishLaunching() then
 * installs the engines' services, builds the menu, decides whether this is a self-test run,
 * connects the notifications and takes the launch step. Backups, project mirrors and housekeeping
 * start apart from that, after the first frame or directly after a launch without a window. Most
 * callbacks capture the delegate and look up the controller's parts only when called.
 */
#include "Korvelo/Shell/AppDelegate.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/BackupActivity/BackupActivity.h"
#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/Common/Windows/FrameKeeper.h"
#include "Korvelo/Common/Controls/GreyedReason.h"
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Fingerprints.h"
#include "Korvelo/ContactSheet/Library/LibraryServices.h"
#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"
#include "Korvelo/DeliveryWindows/MailAccountView.h"
#include "Korvelo/DeliveryWindows/UploadView.h"
#include "Korvelo/IngestModel/Clocks/CoreClockSearch.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Video/IngestServices.h"
#include "Korvelo/IngestModel/Video/VideoProjectRolls.h"
#include "Korvelo/IngestModel/Video/VideoReports.h"
#include "Korvelo/IngestWindow/Drives/DestinationChoice.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/BackgroundStatus.h"
#include "Korvelo/MainWindow/FeatureCommands/ClockCommands.h"
#include "Korvelo/MainWindow/FeatureCommands/SpaceSaverCommand.h"
#include "Korvelo/MainWindow/FeatureCommands/UploadCommand.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/ProjectsAndPeople.h"
#include "Korvelo/MainWindow/SettingsPanels.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/SheetTabs.h"
#include "Korvelo/Navigator/Sidebar.h"
#include "Korvelo/PeopleScanner/PeopleScanner.h"
#include "Korvelo/ProjectSheet/WeddingProjectView.h"
#include "Korvelo/Selects/LiveRequests/LiveRequestCommand.h"
#include "Korvelo/SettingsWindow/EmailUploadPage.h"
#include "Korvelo/Shell/ClipboardText.h"
#include "Korvelo/Shell/Launch/FirstFrame.h"
#include "Korvelo/Shell/IngestStackPreparation.h"
#include "Korvelo/Shell/SelfTests/KeychainSelfTest.h"
#include "Korvelo/Shell/Launch/LaunchPngPlugin.h"
#include "Korvelo/Shell/NamingVariables.h"
#include "Korvelo/Shell/Launch/OpenAtLogin.h"
#include "Korvelo/Shell/OpenAtLoginToggle.h"
#include "Korvelo/Shell/SelfTests/SelfTestOptions.h"
#include "KorveloCore/Analysis/FaceID.h"
#include "KorveloCore/Analysis/FolderWords.h"
#include "KorveloCore/Analysis/ProjectWords.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Cards/CardArrivals.h"
#include "KorveloCore/Photos/Housekeeping.h"
#include "KorveloCore/Photos/SelectsFolders.h"
#include "KorveloCore/Projects/Project.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectWatch.h"
#include "KorveloCore/Selects/LiveRequestsForgetting.h"
#include "KorveloCore/Support/AppPaths.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/Notifications.h"
#include "Platform/Drives/Volumes.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(shellLog, "korvelo.shell")

} // namespace

// Only connects things: the menu, the services and the notifications wait for
// didFinishLaunching(). The callbacks set here are public members or belong to parts of m_main, so
// a test can replace them afterwards.
AppDelegate::AppDelegate(QStringList arguments, QObject *parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
{
    GreyedReason::install();
    FrameKeeper::install();
    m_main.sheetOutput().signingCertificate = &m_signingIdentity;
    showIngest = [this](const IngestRequest &request) { openIngestWindow(request); };
    addSelectionToIngest = [this](const QStringList &files) {
        // m_ingest is null until the ingest window has been made and again once it is destroyed;
        // files handed over then are dropped, so showIngest has to run first.
        if (m_ingest)
            m_ingest->model().addSelection(files);
    };
    m_main.projectsAndPeople().onWantIngest = [this](const std::optional<Project> &project) {
        // Goes through showIngest and not straight to openIngestWindow(), so a replacement
        // installed later is the one called. The request carries no sources, only the project.
        if (showIngest)
            showIngest({{}, project, false, false});
    };
    projectViewShowing = [this] { return m_main.projectsAndPeople().projectViewShowing(); };
    apartWindows.newProject = [this] { m_main.projectsAndPeople().showNewProject(); };
    apartWindows.newWeddingProject = [this] { m_main.projectsAndPeople().showNewWeddingProject(); };
    m_main.projectsAndPeople().weddingProjects.makeView =
        [](const std::optional<Project> &editing, std::function<void()> close,
           std::function<void(const Project &)> created) -> QWidget * {
        return new WeddingProjectView(editing, std::move(close), std::move(created));
    };
    // The command object lives for this one call, so it takes the controller's neighbours as they
    // are when the upload is asked for, not as they were at construction.
    m_main.sheetOutput().presentUpload = [this](const QList<int> &photos, QWidget *on) {
        UploadCommand(m_main.commandNeighbours()).present(photos, on);
    };
    // The metadata panels and the sheet output meet only here: the info window is fetched at the
    // time of the call and passed along with the photo.
    m_main.metadataPanels().uploadAfterInfoSave = [this](int photo) {
        m_main.sheetOutput().uploadAfterInfoSave(photo, m_main.metadataPanels().infoWindow());
    };
    apartWindows.settings = [this] { emit m_main.preferencesRequested(); };
    wirePeople();
    wireAutotest();
    wireVideoIngest();
    apartWindows.cameraClock = [this] { ClockCommands(m_main.commandNeighbours()).showCameraClock(); };
    showSpaceSaver = [this] { SpaceSaverCommand(m_main.commandNeighbours()).dropper(); };
}

// The body runs before the members are destroyed, so both windows go while m_main and the other
// members still exist. The pointers are QPointers: a window never made or already destroyed reads
// as null, and deleting null does nothing.
AppDelegate::~AppDelegate()
{
    Housekeeping::stop();
    delete m_ingest;
    delete m_videoIngest;
}

void AppDelegate::willFinishLaunching()
{
    OpenAtLogin::noteLaunch();
}

// The order matters: services come before anything that may use them, the self-test decision
// before the monitors, the quiet mode and the background work that depend on it, and the
// notifications before launch(), so that what the launch step sets off is already heard.
void AppDelegate::didFinishLaunching()
{
    installServices();

    // A missing setting counts as an empty list, so the set of other names is then empty. Turning
    // the list into a set also drops duplicates.
    const QStringList renamed = Defaults::standard().stringListValue(QStringLiteral("renamedSelects")).value_or(QStringList());
    SelectsFolders::setOtherNames(QSet<QString>(renamed.cbegin(), renamed.cend()));
    StartupDiagnostics::start(m_main, diagnosticPeople);

    AppPaths::migrateDefaults();
    AppPaths::support();
    buildMenu();
    // The search starts at index 1 because index 0 is the program's path. An absent option gives
    // -1, so only a real argument passes the test: in {program, --keychaintest} it is found at 1.
    if (m_arguments.indexOf(QStringLiteral("--keychaintest"), 1) > 0) {
        // It ends the process itself once the keyring has answered.
        KeychainSelfTest::runAndExit();
        // Nothing below runs in this mode: no monitors, no notifications, no launch step, no
        // background work.
        return;
    }

    m_selfTestRun = SelfTestOptions::isSelfTestRun(m_arguments);
    // A self-test run drives the windows itself: the culling keyboard stays out of its keys.
    m_monitors = std::make_unique<EventMonitors>(m_main, !m_selfTestRun);
    m_main.setQuiet(m_selfTestRun);
    ClipboardText::install();
    if (qEnvironmentVariableIsSet("KV_UI_HOOKS"))
        listenForTestHooks();

    if (!m_selfTestRun) {
        // Nothing in the first frame needs the backups, mirrors or housekeeping, and
        // starting them (a settings file flushed to disk among it) would hold the frame
        // up. A launch that shows no window, quietly at login, starts them at once.
        FirstFrame::then(m_main.window(), [self = QPointer<AppDelegate>(this)] {
            // The frame may come after the delegate has been destroyed; the guarded pointer is
            // then null and nothing starts.
            if (self)
                self->startBackgroundWork();
        });
        // Connected only in ordinary runs, so a card mounted during a self-test does not reach
        // cardMounted().
        connect(new CardArrivals(&Volumes::shared(), this), &CardArrivals::cardMounted, this, &AppDelegate::cardMounted);
    }

    wireNotifications();
    FirstFrame::then(m_main.window(), LaunchPngPlugin::retire);

    // Set before launch(), so quietUntilReopen() already gives the right answer during the launch
    // step. A self-test run is never quiet in this sense, even when started at login.
    m_quietUntilReopen = !m_selfTestRun && OpenAtLogin::launchedAtLogin();
    launch(m_selfTestRun);
    // Only after launch() is it known whether the window is shown. If the first frame comes later
    // after all, its callback finds the work already started and returns.
    if (!m_selfTestRun && !m_main.window()->isVisible())
        startBackgroundWork();
}

// The engines' hooks into subsystems built above them, before any sheet or name is made.
void AppDelegate::installServices()
{
    NamingVariables::install();
    ClockSearch::install(std::make_shared<CoreClockSearch>());
    VideoRolls::install(std::make_shared<VideoProjectRolls>());
    LibraryServices library = LibraryServices::standIns();
    library.fingerprintCache = Fingerprints::folderCache;
    library.stacks = Fingerprints::stacks;
    library.runningPreparation = Fingerprints::runningPreparation;
    library.useCaptureTools();
    LibraryServices::setCurrent(std::move(library));
    // Unlike the library's, this set starts from the current services, so whatever was installed
    // earlier stays, apart from the two fields replaced here.
    IngestServices ingest = IngestServices::current();
    ingest.stackPreparer = IngestStackPreparation::make;
    ingest.videoReports = VideoReports::write;
    IngestServices::setCurrent(std::move(ingest));
    m_main.findCommands().readPhotoWords = FolderWords::read;
    m_main.findCommands().projectWords = [](const Project &project, const QString &photo) {
        return ProjectWords::read(Project::standardised(project.folder), photo);
    };
    m_main.loupeTools().setFaceFinder(std::make_unique<FaceFinder>(FaceID::identify, FaceID::match));
    // The store gets a share of the object, and the delegate keeps its own in m_backupForgetting.
    ProjectStore::addForgetting(m_backupForgetting);
    ProjectStore::addForgetting(std::make_shared<LiveRequestsForgetting>());
    m_main.settingsPanels().makeLoginToggle = [] { return new OpenAtLoginToggle; };
    EmailUploadPage::makeAccountEditor = [](const std::optional<MailAccount> &account, EmailUploadPage::AccountDone done) {
        return new MailAccountView(account, std::move(done));
    };
    EmailUploadPage::makeUploadConnections = [] {
        return new UploadView(new UploadModel(0), [] {}, [](const UploadConnection &, bool) {}, true);
    };
    IngestModel::openSequence = [this] { m_main.metadataPanels().showSequence(); };
    IngestModel::openCodeReplacements = [this] { m_main.metadataPanels().showCodeReplacements(); };
    IngestModel::openTemplate = [this](bool local) { m_main.metadataPanels().showIngestTemplate(local); };
    IngestModel::openProjectTemplate = [this](const Project &project) { m_main.metadataPanels().showProjectTemplate(project); };
}

// The backups and project mirrors pick up where the last run left them, and again
// whenever a drive comes back or the projects change.
void AppDelegate::startBackgroundWork()
{
    // exchange() returns the old value while setting the flag: the first call sees false and goes
    // on, each later one sees true and returns. Without it a second call would connect the
    // observers below twice, and each mount would schedule the backups twice.
    if (std::exchange(m_backgroundStarted, true))
        return;
    BackupQueue::shared()->schedule(true);
    ProjectWatch::shared().watchAll();
    connect(&Volumes::shared(), &Volumes::mounted, this, [] {
        BackupQueue::shared()->schedule(true);
        ProjectWatch::shared().watchAll();
    });
    Notifications::center().observe(
        ProjectStore::changed, this, [](const Notification &) { ProjectWatch::shared().watchAll(); },
        Notifications::Delivery::MainThread);
    Housekeeping::startIfDue(QDateTime::currentDateTimeUtc());
}

// The navigator's task list: its rows come from their owners; dismissing one tells every
// owner (each ignores keys that are not its own), and the log answers for the list.
void AppDelegate::wireTasks()
{
    Sidebar *navigator = m_main.views().navigator;
    navigator->onDismissTask = [this, navigator](const QString &key) {
        // A finished run's own row (a sent e-mail's) goes; working rows offer no dismissal.
        navigator->endTask(key);
        // These three are told without asking whose key it is; the refresh at the end then brings
        // the backup status in line with what they dropped.
        BackupActivity::shared().dismiss(key);
        ThumbBuilder::shared().dismiss(key);
        PeopleScanner::shared().dismiss(key);
        m_main.backgroundStatus().refreshBackupStatus();
    };
    navigator->onTaskAction = [this](const QString &key) {
        // Uploads are asked first: a true result means the key was handled there, so the other
        // cases are skipped. A key that matches none of them does nothing.
        if (m_main.sheetOutput().cancelUpload(key))
            return;
        if (key == SheetOutput::sharedTaskKey)
            m_main.sheetOutput().showShared();
        else if (const std::optional<QString> folder = BackgroundStatus::folderToChooseAgain(key))
            chooseDestinationAgain(*folder);
    };
    navigator->onShowLog = [this] { m_main.backgroundStatus().showBackupLog(); };
    navigator->onOpenTask = [this] { openTask(); };
}

void AppDelegate::chooseDestinationAgain(const QString &folder)
{
    Alert question;
    question.message = QStringLiteral("Choose the folder at %1 again?").arg(folder);
    question.informative = QStringLiteral("The backups waiting for it will be written to it. Choose it again only if "
                                          "it is the folder you chose before.");
    question.buttons = {QStringLiteral("Choose Again"), Alert::cancel};
    // The result is the index in `buttons`, so 0 is Choose Again and 1 is Cancel. Reordering the
    // buttons means changing this comparison too.
    if (question.runModal(m_main.window()) == 0)
        DestinationChoice::confirm(m_main.window(), folder);
    // Runs after either answer, since the question may have stood open while the backups moved on.
    m_main.backgroundStatus().refreshBackupStatus();
}

void AppDelegate::listenForTestHooks()
{
    // The callbacks are all set before listen(), so a request that arrives as soon as listening
    // starts finds them in place.
    m_testHooks = std::make_unique<TestHooks>();
    // Dropping on the sheet waits for its command.
    m_testHooks->sendToLiveRequests = [this] { LiveRequestCommand(m_main.selectsHost()).send(); };
    m_testHooks->ingestFolder = [this](const QString &path) {
        if (showIngest)
            showIngest({{path}, std::nullopt, false, false});
    };
    m_testHooks->openFolder = [this](const QString &path, bool recursive) {
        m_main.sheetTabs().open({path}, false, false, recursive, false);
    };
    m_testHooks->spaceSaverDrop = [](const QStringList &paths) {
        QVariantList urls;
        for (const QString &path : paths)
            urls.append(QUrl::fromLocalFile(path));
        Notifications::center().post(spaceSaverTestDrop, nullptr, {{QStringLiteral("urls"), urls}});
    };
    // Failing to listen is only logged; the launch goes on without the hooks.
    if (!m_testHooks->listen())
        qCWarning(shellLog) << "No session bus: the test hooks are not listening.";
}

void AppDelegate::wireNotifications()
{
    BackupActivity::shared().start();
    BackupActivity::shared().onChange = [this] { m_main.backgroundStatus().refreshBackupStatus(); };
    wireTasks();
    Notifications &center = Notifications::center();
    center.observe(
        IngestModel::ingested, this,
        [this](const Notification &notification) {
            QStringList folders;
            for (const QVariant &folder : notification.userInfo.value(QStringLiteral("folders")).toList()) {
                const QUrl url = folder.toUrl();
                folders.append(url.isLocalFile() ? url.toLocalFile() : folder.toString());
            }
            m_main.sheetTabs().ingestFinished(folders);
        },
        Notifications::Delivery::MainThread);
    // Both senders lead to the same refresh, delivered on the main thread because it touches the
    // windows.
    for (const QString &name : {ThumbBuilder::changed, BackupQueue::changed})
        center.observe(
            name, this, [this](const Notification &) { m_main.backgroundStatus().refreshBackupStatus(); }, Notifications::Delivery::MainThread);
}
