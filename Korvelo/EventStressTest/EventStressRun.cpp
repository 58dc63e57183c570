/*
 * Sets up the rehearsal and runs its timers and the pull of the backup drive. start() scans the
 * cards, builds a project that spans their capture dates, points process-wide services at the
 * test's folders and only then starts the timers and the first hand-in. From there everything is
 * driven by the main loop, and the timers gather their measurements in m_state. Disk-image calls
 * go to the thread pool, and their failures are posted back to the main thread, where findings are
 * recorded.
 */
#include "Korvelo/EventStressTest/EventStressRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/Autotest/PlanDelay.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/MainController.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/IngestLog.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DiskImages.h"
#include "Platform/Process/MemoryFootprint.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QThreadPool>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

constexpr auto firstHandIn = 2s;
constexpr auto progressEvery = 5s;
// Decimal gigabytes, not 2^30: 2,500,000,000 bytes print as 2.50.
constexpr double bytesPerGB = 1e9;

QDateTime startOfDay(const QDateTime &date)
{
    // Taken in the date's own time zone, so a photo stays on the calendar day its capture date
    // names. QDate::startOfDay also copes with days on which a clock change skips midnight.
    return date.date().startOfDay(date.timeZone());
}

// The footprint in GB, or -1 when the kernel's report can't be read.
double footprintGB()
{
    const auto bytes = MemoryFootprint::current();
    return bytes ? double(*bytes) / bytesPerGB : -1.0;
}

} // namespace

EventStressRun::EventStressRun(Autotest &test, Folders folders, StressSwitches switches, Heartbeat heartbeat)
    : QObject(&test)
    , m_test(test)
    , m_folders(std::move(folders))
    , m_switches(std::move(switches))
    , m_heartbeat(std::move(heartbeat))
{
}

// Defined here and not in the header, where IngestWindow is only declared: destroying the
// unique_ptrs in m_windows needs the full type.
EventStressRun::~EventStressRun() = default;

QString EventStressRun::runTime() const
{
    // Padded to six places so the log lines align: 12.34 seconds give "  12.3s".
    return QString::asprintf("%6.1fs", std::chrono::duration<double>(StressState::Clock::now() - m_runStart).count());
}

void EventStressRun::stamped(const QString &text) const
{
    // No space is put between the two, so the text passed in starts with its own.
    Autotest::print(runTime() + text);
}

void EventStressRun::start()
{
    m_runStart = StressState::Clock::now();
    // Has to come before the ledger key is changed, so that its former value is among the settings
    // kept.
    m_test.keepSettings();
    Defaults::standard().setValue(IngestModel::Keys::ledger, QDir(m_folders.out).filePath(QStringLiteral("test ledger.txt")));

    std::optional<QDateTime> earliest;
    std::optional<QDateTime> latest;
    for (const QString &card : m_folders.cards) {
        // One list for each card, in the order of m_folders.cards.
        m_cardFiles.append(CardScanner::scan(card, IngestSettings::LockFilter::both));
        for (const SourceFile &file : std::as_const(m_cardFiles.last())) {
            if (!earliest || file.captureDate < *earliest)
                earliest = file.captureDate;
            if (!latest || file.captureDate > *latest)
                latest = file.captureDate;
        }
    }
    // The first file sets both dates, so testing one of them is enough to know that latest holds a
    // value as well.
    if (!earliest) {
        // The kept settings go back with the run's end: the test ledger must not outlive it.
        m_test.finding(QStringLiteral("no photos on the cards"));
        m_test.finish();
        return;
    }
    m_project = testProject(*earliest, *latest);
    nameCameraOwners();
    QDir().mkpath(m_project.folder);
    QDir().mkpath(*m_project.backupPath);
    // Chosen as the new project sheet chooses them: a run copies into chosen folders only.
    if (const std::optional<QString> refusal = m_project.chooseDestinations())
        Autotest::print(QStringLiteral("project's folders not chosen: ") + *refusal);
    try {
        m_project.save();
    } catch (const std::exception &) {
        // The hand-ins then show what an unsaved project does.
    }
    ProjectStore::add(m_project);

    IngestModel::ignoreVolumes = true;
    PlanDelay::apply(m_switches.planDelay);
    // Has to be in place before the timers start, because progress() asks the shared queue how
    // many files are waiting.
    BackupQueue::setShared(BackupQueue::create(QDir(m_folders.out).filePath(QStringLiteral("pending backups.txt"))));
    // Any mount prompts the queue again, so backups left waiting while the drive was out get
    // another go when it returns.
    connect(&Volumes::shared(), &Volumes::mounted, this, [] { BackupQueue::shared()->schedule(true); });
    IngestLog::setFolder(m_folders.out);

    m_state = StressState{};
    // Started afresh so that times in the log leave out the scan and the set-up.
    m_runStart = StressState::Clock::now();
    startTimers();
    scheduleBackupPull();
    QTimer::singleShot(firstHandIn, this, [this] { handIn(); });
}

Project EventStressRun::testProject(const QDateTime &earliest, const QDateTime &latest) const
{
    Project project;
    project.name = QStringLiteral("Event Stress");
    project.firstDay = startOfDay(earliest);
    // Counts calendar days, both ends included: 3 May to 5 May is 2 days apart, plus 1 makes 3.
    // Photos from 23:50 and 00:10 the next morning make 2 days, and a single day makes 1.
    project.days = std::max<qint64>(1, startOfDay(earliest).date().daysTo(startOfDay(latest).date()) + 1);
    project.dayFolders = true;
    project.backupPath = QDir(m_folders.backupRoot).filePath(QStringLiteral("EventStress"));
    project.folder = QDir(m_folders.root).filePath(QStringLiteral("EventStress"));
    if (m_switches.modern) {
        project.photographerFirst = true;
        project.rawsAndFinals = true;
    }
    return project;
}

void EventStressRun::nameCameraOwners() const
{
    // Names already given are kept, and a file without a serial has nothing to hang a name on.
    // Once a serial is set, the camera's further files are passed over.
    for (const QList<SourceFile> &card : m_cardFiles)
        for (const SourceFile &file : card)
            if (!file.serial.isEmpty() && !CameraOwners::name(file.serial))
                CameraOwners::set(file.serial, QStringLiteral("Photographer"));
}

void EventStressRun::startTimers()
{
    // The observer stays registered for good, so it holds a QPointer and ignores beats that come
    // after this object is gone.
    m_heartbeat([self = QPointer<EventStressRun>(this)](StressState::Clock::time_point beat) {
        if (self)
            self->m_state.beat(beat);
    });
    m_progress = new QTimer(this);
    connect(m_progress, &QTimer::timeout, this, &EventStressRun::progress);
    m_progress->start(progressEvery);
    m_culling = new QTimer(this);
    connect(m_culling, &QTimer::timeout, this, &EventStressRun::cull);
    // The switch is in seconds: 0.25 becomes a timer of 250 ms.
    m_culling->start(std::chrono::milliseconds(std::llround(m_switches.rateEvery * 1000)));
}

void EventStressRun::progress()
{
    const double memory = footprintGB();
    m_state.peakMemory = std::max(m_state.peakMemory, memory);
    Autotest::print(QString::asprintf("%s memory %.2f GB · backup queue %d waiting · %d changes so far",
                                      qPrintable(runTime()), memory, BackupQueue::shared()->waiting().files,
                                      m_state.ratings));
    // A footprint that could not be read is -1, so it does not trip the limit.
    if (memory > StressState::memoryLimit) {
        // Stopped first, so that a later tick cannot record the same finding again.
        m_progress->stop();
        m_test.finding(QStringLiteral("STOPPED: memory over 16 GB"));
        m_test.finish();
    }
}

void EventStressRun::cull()
{
    if (m_state.done) {
        m_culling->stop();
        return;
    }
    const std::shared_ptr<Library> library = m_test.main.library();
    // With no contact sheet open this tick is skipped, and the timer tries again on the next.
    if (!library)
        return;
    // Only photos whose marks go to a sidecar: a rating written inside a JPEG changes its
    // bytes, and the audit proves by checksum that every card file arrived unchanged.
    QList<int> sidecarPhotos;
    // Collected anew on every tick, because the library can change between ticks.
    for (int index = 0; index < library->photos().size(); ++index)
        if (!IPTC::embedsMetadata(library->photos().at(index).url()))
            sidecarPhotos.append(index);
    if (sidecarPhotos.isEmpty())
        return;
    auto &random = *QRandomGenerator::global();
    const int index = sidecarPhotos.at(random.bounded(qsizetype(sidecarPhotos.size())));
    // The upper bound is exclusive: stars run from 1 to 5 and colour classes from 0 to 5.
    const int stars = int(random.bounded(1, 6));
    const int colorClass = int(random.bounded(0, 6));
    const auto before = StressState::Clock::now();
    library->update({index}, [stars, colorClass](Photo &photo) {
        photo.setRating(stars);
        photo.setColorClass(colorClass);
    });
    m_state.worstUpdate = std::max(m_state.worstUpdate, std::chrono::duration<double>(StressState::Clock::now() - before).count());
    // Keyed by the cleaned sidecar path, where a later change replaces the earlier one. A photo
    // given 3 stars and then 5 is expected to end with 5, while the counter below goes up for
    // both.
    m_state.expected.insert(QDir::cleanPath(library->photos().at(index).sidecar()), {stars, colorClass});
    ++m_state.ratings;
}

void EventStressRun::scheduleBackupPull()
{
    if (!m_switches.pullBackup)
        return;
    // The drive is the mount that holds the backup root: "/media/<user>/<drive>" or any
    // other mount point alike.
    const QString drive = BackupQueue::drive(m_folders.backupRoot);
    // A backup root on the root file system has no drive that could be taken out, so the run goes
    // on without a pull.
    if (drive.isEmpty() || drive == QStringLiteral("/")) {
        Autotest::print(QStringLiteral("no backup drive pull: ") + m_folders.backupRoot + QStringLiteral(" is on no drive of its own"));
        return;
    }
    QTimer::singleShot(std::chrono::milliseconds(std::llround(m_switches.pullBackup->after * 1000)), this,
                       [this, drive] { pullBackupDrive(drive); });
}

void EventStressRun::pullBackupDrive(const QString &drive)
{
    if (const auto reason = DiskImages::unavailable()) {
        Autotest::print(runTime() + QStringLiteral(" no backup drive pull: ") + *reason);
        return;
    }
    const QString image = m_switches.pullBackup->image;
    // The mount holding the backup root may be the photographer's own /home or a real
    // drive: only the backup image is ever pulled.
    if (const auto refusal = DiskImages::notAttachedFrom(drive, image)) {
        m_test.finding(runTime() + QStringLiteral(" no backup drive pull: ") + *refusal);
        return;
    }
    stamped(QStringLiteral(" PULLING the backup drive out (%1 waiting)").arg(BackupQueue::shared()->waiting().files));
    const QPointer<EventStressRun> self(this);
    // Called on a pool thread, it posts the finding to this object's thread. The time stamp is
    // therefore that of the delivery, and self is checked once more there because the run may have
    // gone in between.
    const auto report = [self](const QString &failure) {
        QMetaObject::invokeMethod(self, [self, failure] {
            if (self)
                self->m_test.finding(self->runTime() + QStringLiteral(" ") + failure);
        });
    };
    // Detaching can take a while, so it must not run on the main thread, whose stalls are being
    // measured.
    QThreadPool::globalInstance()->start([drive, image, report] {
        if (const auto failure = DiskImages::detach(drive, image))
            report(*failure);
    });
    // Counts from the moment the pull is handed to the pool, not from the end of the detaching.
    QTimer::singleShot(std::chrono::milliseconds(std::llround(m_switches.pullBackup->backAfter * 1000)), this,
                       [this, drive, image, report] {
                           stamped(QStringLiteral(" plugging the backup drive back in (%1 waiting)")
                                       .arg(BackupQueue::shared()->waiting().files));
                           QThreadPool::globalInstance()->start([drive, image, report] {
                               const DiskImages::Outcome attached = DiskImages::attach(image, drive, false);
                               if (!attached.mountPoint)
                                   report(attached.failure);
                           });
                       });
}
