// Destinations on real drives: ext4 and exFAT disk images on loop devices, mounted at folders
// of arbitrary shape under a temporary folder, so no list of familiar places could pass.
// Whatever was lost (the settings, the project's record) and whatever stands at the drive's
// place (nothing, another drive, a copy of it), every copy lands in the folder the user
// chose, on the drive it was chosen on, or nowhere; and the user is told which folder is
// awaited and why.
#include "tests/KorveloCore/Ingest/IngestRunFixture.h"
#include "tests/support/LoopDrive.h"

#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/VerifiedCopy/VerifiedCopy.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/DestinationFolder.h"
#include "Platform/Drives/DestinationMark.h"
#include "Platform/Drives/Destinations.h"
#include "Platform/Drives/Volumes.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>

#include <sys/stat.h>

namespace {

// Where the destination is: the primary, a backup the queue copies, or a backup the run
// writes with the primary (the video ingest's way).
enum class DestinationRole { primary, queuedBackup, backupByTheRun };
// What the program still knows of the choice when it runs.
enum class Remembered { kept, settingsLost, settingsAndRecordLost };

class DestinationDrives;

struct DriveChange
{
    const char *name;
    // What happens to the drives between the choice and the run; false when the machine
    // refuses a step.
    std::function<bool(DestinationDrives &)> change;
    Remembered memory = Remembered::kept;
    // The copies land on the chosen drive; else nothing is written anywhere.
    bool lands = false;
    // What the user is told when they don't.
    QString words;
    // What the user does next, after which the copies land (none: nothing).
    std::function<bool(DestinationDrives &)> then;
    bool chosenInASubfolder = false;
    bool readOnlyWhenChosen = false;
};

struct DriveCase
{
    LoopDrive::Kind kind;
    DestinationRole role;
    DriveChange row;
};

void PrintTo(const DriveCase &each, std::ostream *out)
{
    *out << each.row.name;
}

QString randomFolderName()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(6);
}

class DestinationDrives : public IngestRunFixture, public testing::WithParamInterface<DriveCase>
{
public:
    // A new folder at a depth of one to four below the temporary folder, named at random.
    QString anyPlace()
    {
        QString place = m_temp.path();
        const int depth = 1 + int(QRandomGenerator::global()->bounded(4));
        for (int level = 0; level < depth; ++level)
            place += QLatin1Char('/') + randomFolderName();
        return place;
    }

    LoopDrive &chosenDrive() { return *m_chosenDrive; }
    LoopDrive &otherDrive() { return *m_otherDrive; }
    const QString &chosenPlace() const { return m_chosenPlace; }
    const QString &chosen() const { return m_chosen; }

    // Another drive in the chosen drive's place.
    bool otherDriveInItsPlace()
    {
        return m_chosenDrive->unmount() && m_otherDrive->mountAt(m_chosenPlace);
    }

    bool choose()
    {
        chosenThisSession = Destinations::shared().choose(m_chosen).destination;
        return chosenThisSession.has_value();
    }

    std::optional<Destination> chosenThisSession;

protected:
    void SetUp() override
    {
        m_chosenDrive.emplace(GetParam().kind, m_temp.filePath("chosen.img"));
        m_otherDrive.emplace(GetParam().kind, m_temp.filePath("other.img"));
        if (!m_chosenDrive->isReady() || !m_otherDrive->isReady())
            GTEST_SKIP() << m_chosenDrive->reason().toStdString() << m_otherDrive->reason().toStdString();
        m_chosenPlace = anyPlace();
        m_chosen = GetParam().row.chosenInASubfolder ? m_chosenPlace + "/Shoots/Wedding" : m_chosenPlace;
        forget();
    }

    void TearDown() override { forget(); }

    // The settings as a new user's: no destination and no drive remembered.
    static void forget()
    {
        Defaults::standard().setValue(Destinations::settingsKey, QVariantMap());
        Defaults::standard().setValue(Volumes::rememberedDrivesKey, QVariantMap());
    }

    IngestSettings runSettings()
    {
        IngestSettings made = settings();
        if (GetParam().role == DestinationRole::primary) {
            made.primary = m_chosen;
            return made;
        }
        QDir().mkpath(primary());
        Destinations::shared().choose(primary());
        made.backup = m_chosen;
        return made;
    }

    // Ingests the card; the run's log lines.
    QStringList ingest()
    {
        const IngestSettings made = runSettings();
        const auto run = makeRun(plan(made), made);
        if (GetParam().role == DestinationRole::queuedBackup) {
            if (!m_queue)
                m_queue = BackupQueue::create(m_temp.filePath("journal.txt"));
            run->backupQueue = m_queue;
        }
        runToEnd(run);
        if (m_queue)
            m_queue->waitUntilIdle();
        m_progress = run->progress(0);
        return run->logLines();
    }

    // The card's files copied anywhere but the card (and, for a backup, the primary on
    // the system disk), known by their bytes, split by whether they are on the drive chosen.
    struct Copies
    {
        int onTheChosenDrive = 0;
        int elsewhere = 0;
    };

    Copies copies() const
    {
        QSet<QByteArray> cardBytes;
        QDirIterator cardFiles(card(), QDir::Files, QDirIterator::Subdirectories);
        while (cardFiles.hasNext())
            cardBytes.insert(digestOf(cardFiles.next()));
        struct stat drive{};
        const bool mounted = !m_chosenDrive->mountPoint().isEmpty()
            && ::stat(QFile::encodeName(m_chosenDrive->mountPoint()).constData(), &drive) == 0;
        Copies found;
        QDirIterator all(m_temp.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            const QString path = all.next();
            if (path.startsWith(card() + "/") || (GetParam().role != DestinationRole::primary && path.startsWith(primary() + "/"))
                || QFileInfo(path).size() > 1'000'000 || !cardBytes.contains(digestOf(path)))
                continue;
            struct stat file{};
            const bool onIt = mounted && ::stat(QFile::encodeName(path).constData(), &file) == 0 && file.st_dev == drive.st_dev;
            ++(onIt ? found.onTheChosenDrive : found.elsewhere);
        }
        return found;
    }

    static QByteArray digestOf(const QString &path)
    {
        return QCryptographicHash::hash(contents(path), QCryptographicHash::Sha256);
    }

    // The backup jobs the journal keeps: what waits for the destination across a quit.
    qsizetype pendingJobs() const
    {
        const std::optional<BackupJournal::Replay> journal = BackupJournal(m_temp.filePath("journal.txt")).read();
        return journal ? journal->jobs.size() : 0;
    }

    // What the user was told of the destination: the run's log, and the card's failures,
    // backup failures and the queue's status line.
    static bool told(const QStringList &lines, const SourceProgress &progress, const std::optional<QString> &status,
                     const QString &words)
    {
        const QStringList shown = lines + progress.failures + progress.backupFailures + QStringList{status.value_or(QString())};
        return std::any_of(shown.cbegin(), shown.cend(), [&](const QString &line) { return line.contains(words); });
    }

    std::optional<LoopDrive> m_chosenDrive;
    std::optional<LoopDrive> m_otherDrive;
    QString m_chosenPlace;
    QString m_chosen;
    std::shared_ptr<BackupQueue> m_queue;
    SourceProgress m_progress;
};

const QString notOnItsDrive = QStringLiteral("is not on the drive it was chosen on");

bool unplugTheChosenDrive(DestinationDrives &drives)
{
    return drives.chosenDrive().unmount();
}

bool plugTheChosenDriveBack(DestinationDrives &drives)
{
    return drives.chosenDrive().mountAt(drives.chosenPlace());
}

const QList<DriveChange> driveChanges{
    {"AwayWithTheSettingsKept", unplugTheChosenDrive, Remembered::kept, false, notOnItsDrive, plugTheChosenDriveBack},
    {"AwayWithTheSettingsLost", unplugTheChosenDrive, Remembered::settingsLost, false, notOnItsDrive, plugTheChosenDriveBack},
    {"AwayWithTheSettingsAndTheProjectRecordLost", unplugTheChosenDrive, Remembered::settingsAndRecordLost, false,
     QStringLiteral("was never chosen as a destination here")},
    {"AwayAndChosenInASubfolder", unplugTheChosenDrive, Remembered::settingsLost, false, QStringLiteral("is not there, so its drive is not plugged in"),
     plugTheChosenDriveBack, true},
    {"AnotherUnmarkedDriveInItsPlace", [](DestinationDrives &drives) { return drives.otherDriveInItsPlace(); },
     Remembered::kept, false, notOnItsDrive},
    {"AnotherMarkedDriveInItsPlace",
     [](DestinationDrives &drives) {
         const QString elsewhere = drives.anyPlace();
         return drives.otherDrive().mountAt(elsewhere) && Destinations::shared().choose(elsewhere).destination
             && drives.otherDriveInItsPlace();
     },
     Remembered::settingsLost, false, notOnItsDrive},
    {"AnotherDriveWithTheSameFolders",
     [](DestinationDrives &drives) {
         return drives.otherDriveInItsPlace() && QDir().mkpath(drives.chosen());
     },
     Remembered::kept, false, notOnItsDrive, {}, true},
    {"TheSameDriveMountedElsewhere",
     [](DestinationDrives &drives) { return drives.chosenDrive().mountAt(drives.anyPlace()); }, Remembered::kept, true},
    {"ItsMarkDeletedThenChosenAgain",
     [](DestinationDrives &drives) { return QFile::remove(drives.chosen() + "/" + DestinationMark::fileName); },
     Remembered::kept, false, QStringLiteral("lacks the file .korvelo-destination"),
     [](DestinationDrives &drives) { return drives.choose(); }},
    {"AFileLevelCopyOfItInItsPlace",
     [](DestinationDrives &drives) {
         const QString copyPlace = drives.anyPlace();
         return drives.otherDrive().mountAt(copyPlace)
             && QProcess::execute("cp", {"-r", drives.chosen() + "/.", copyPlace + "/"}) == 0
             && drives.otherDrive().unmount() && drives.otherDriveInItsPlace();
     },
     Remembered::kept, false, QStringLiteral("is a copy of it on another drive")},
    {"ItsDriveReformatted",
     [](DestinationDrives &drives) { return drives.chosenDrive().reformat() && plugTheChosenDriveBack(drives); }, Remembered::kept,
     false, notOnItsDrive, [](DestinationDrives &drives) { return drives.choose(); }},
    {"ReadOnlyWhenChosen", {}, Remembered::kept, false, QStringLiteral("was never chosen as a destination here"),
     [](DestinationDrives &drives) { return plugTheChosenDriveBack(drives) && drives.choose(); }, false, true},
};

QList<DriveCase> driveCases()
{
    QList<DriveCase> made;
    for (LoopDrive::Kind kind : {LoopDrive::Kind::ext4, LoopDrive::Kind::exfat})
        for (DestinationRole role : {DestinationRole::primary, DestinationRole::queuedBackup, DestinationRole::backupByTheRun})
            for (const DriveChange &row : driveChanges)
                made.append({kind, role, row});
    return made;
}

std::string driveCaseName(const testing::TestParamInfo<DriveCase> &info)
{
    const char *kinds[] = {"Ext4", "ExFat"};
    const char *roles[] = {"Primary", "QueuedBackup", "BackupByTheRun"};
    return std::string(kinds[int(info.param.kind)]) + roles[int(info.param.role)] + info.param.row.name;
}

} // namespace

TEST_P(DestinationDrives, EveryCopyLandsInTheChosenFolderOnItsDriveOrNowhere)
{
    const DriveChange &row = GetParam().row;
    const int files = makeCard(3);
    ASSERT_TRUE(chosenDrive().mountAt(chosenPlace(), row.readOnlyWhenChosen)) << chosenDrive().reason().toStdString();
    if (row.readOnlyWhenChosen) {
        const Destinations::Choice refused = Destinations::shared().choose(chosen());
        EXPECT_FALSE(refused.destination);
        EXPECT_TRUE(refused.refusal.contains("can't write the file .korvelo-destination")) << refused.refusal.toStdString();
        ASSERT_TRUE(chosenDrive().unmount());
    } else {
        ASSERT_TRUE(QDir().mkpath(chosen()));
        ASSERT_TRUE(choose());
        ASSERT_TRUE(row.change(*this)) << "the machine refused to change the drives";
    }
    if (row.memory != Remembered::kept)
        forget();
    if (row.memory == Remembered::settingsLost && chosenThisSession)
        Destinations::shared().learn(*chosenThisSession); // what the project's record teaches

    const QStringList lines = ingest();
    const Copies first = copies();
    EXPECT_EQ(first.elsewhere, 0) << "copies landed outside the chosen drive";
    if (row.lands) {
        EXPECT_EQ(first.onTheChosenDrive, files);
        EXPECT_EQ(pendingJobs(), 0);
        return;
    }
    EXPECT_EQ(first.onTheChosenDrive, 0);
    EXPECT_TRUE(told(lines, m_progress, m_queue ? m_queue->statusText() : std::nullopt, row.words))
        << "not told: " << row.words.toStdString() << "\n" << lines.join('\n').toStdString();
    const bool jobsWait = GetParam().role == DestinationRole::queuedBackup && row.memory != Remembered::settingsAndRecordLost
        && !row.readOnlyWhenChosen;
    EXPECT_EQ(pendingJobs(), jobsWait ? files : 0);
    if (!row.then)
        return;

    // Put right by the user: the waiting jobs run, or the next ingest copies.
    ASSERT_TRUE(row.then(*this));
    if (jobsWait)
        m_queue->schedule(true);
    else
        ingest();
    ASSERT_TRUE(Wait::until([&] { return copies().onTheChosenDrive == files && pendingJobs() == 0; },
                            std::chrono::seconds(60)))
        << copies().onTheChosenDrive << " of " << files << ", " << pendingJobs() << " jobs pending";
    EXPECT_EQ(copies().elsewhere, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DestinationDrives, testing::ValuesIn(driveCases()), driveCaseName);

// A FAT drive through FUSE refuses to set Unix modes on a file (ENOSYS): it still takes the
// mark when chosen, and the copies.
TEST(DestinationOnAFatDrive, AFileSystemWithoutUnixModesIsMarkedAndWrittenTo)
{
    QTemporaryDir temp;
    LoopDrive drive(LoopDrive::Kind::fat, temp.filePath("fat.img"));
    if (!drive.isReady())
        GTEST_SKIP() << drive.reason().toStdString();
    const QString chosen = temp.filePath("a/b/FAT");
    ASSERT_TRUE(drive.mountAt(chosen)) << drive.reason().toStdString();
    const Destinations::Choice choice = Destinations::shared().choose(chosen);
    ASSERT_TRUE(choice.destination) << choice.refusal.toStdString();
    EXPECT_TRUE(QFileInfo::exists(chosen + "/" + DestinationMark::fileName));
    const std::optional<DestinationFolder> opened = DestinationFolder::open(*choice.destination);
    ASSERT_TRUE(opened);
    int error = -1;
    const DestinationFolder::Place place = opened->place("Job/IMG_0001.JPG", error);
    ASSERT_EQ(error, 0);
    const QString photo = temp.filePath("IMG_0001.JPG");
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100'000, 'p'));
    file.close();
    EXPECT_EQ(VerifiedCopy::copy(photo, {place.path}), VerifiedCopy::hashFromDisk(photo));
    EXPECT_TRUE(QFileInfo::exists(chosen + "/Job/IMG_0001.JPG"));
    EXPECT_TRUE(drive.unmount());
}
