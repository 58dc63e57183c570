/*
 * Sets the rehearsal up and hands over to its first check. start reads the environment, builds the
 * project from it and from the cards' pictures, makes the folders, and sets the ingest model's
 * switches before the window that owns the model is opened. The order matters, since each step
 * uses what the earlier ones left in the members. The static functions are rules that work from
 * their arguments, the settings and the disk, without the object's state. pollFor is the waiting
 * tool for steps that depend on work still under way.
 */
#include "Korvelo/Autotest/ProjectRehearsal.h"

#include "Korvelo/Autotest/RunBackupJournal.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "KorveloCore/Ingest/Backup/BackupQueue.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/IngestLog.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

const QStringList standardDelivery{QStringLiteral("Highlights"), QStringLiteral("Day 1"), QStringLiteral("Keynote"),
                                   QStringLiteral("Panel")};

// Scans the card anew at each call; the first day and the camera owners are both taken from this
// same selection of files.
QList<SourceFile> filesOn(const QString &card)
{
    return CardScanner::scan(card, IngestSettings::LockFilter::both);
}

} // namespace

// toInt alone would pass over spaces around the number, so the pattern turns " 5" down, while "+5"
// gives 5. A number too large for an int, such as 99999999999, fits the pattern but fails in toInt
// and gives none.
std::optional<int> ProjectRehearsal::integer(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?\d+$)"));
    bool read = false;
    const int value = text.toInt(&read);
    return read && decimal.match(text).hasMatch() ? std::optional(value) : std::nullopt;
}

std::optional<FolderPlan> ProjectRehearsal::planFrom(const QString &path)
{
    QFile file(path);
    // An unset "PLAN_JSON" arrives as an empty path and stops here.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    // Broken JSON parses to a null document, so it ends here together with arrays.
    if (!json.isObject())
        return std::nullopt;
    try {
        return FolderPlan::fromJson(json.object());
    } catch (const std::exception &) {
        // An object that fromJson throws on counts as no plan, and the run goes on without one.
        return std::nullopt;
    }
}

ProjectRehearsal::Environment ProjectRehearsal::Environment::read(const QString &root)
{
    Environment environment;
    // Here and for the name and delivery, being set is what counts: a variable set to an empty
    // text replaces the default.
    environment.backupRoot = qEnvironmentVariableIsSet("BACKUP_DIR") ? qEnvironmentVariable("BACKUP_DIR")
                                                                     : QDir(root).filePath(QStringLiteral("Backup"));
    environment.name = qEnvironmentVariableIsSet("PROJECT_NAME") ? qEnvironmentVariable("PROJECT_NAME")
                                                                 : QStringLiteral("Test Event");
    environment.delivery = qEnvironmentVariableIsSet("DELIVERY") ? qEnvironmentVariable("DELIVERY").split(u',')
                                                                 : standardDelivery;
    environment.plan = planFrom(qEnvironmentVariable("PLAN_JSON"));
    environment.testLimit = integer(qEnvironmentVariable("TEST_LIMIT"));
    environment.stopAfter = integer(qEnvironmentVariable("STOP_AFTER"));
    // The value isn't looked at, so "0" turns this on as well.
    environment.keepUnfinished = qEnvironmentVariableIsSet("KEEP_UNFINISHED");
    return environment;
}

// Spaces and punctuation are dropped, not replaced: "Test Event" becomes "TestEvent_" and the
// date. The date's form follows the user's setting.
QString ProjectRehearsal::folderName(const QString &name, const QDateTime &firstDay)
{
    QString kept;
    for (const QChar c : name)
        if (c.isLetterOrNumber())
            kept.append(c);
    const QString date = Project::folderDate(firstDay, Project::isoFolderDates());
    return kept.isEmpty() ? date : kept + u'_' + date;
}

std::optional<QDateTime> ProjectRehearsal::firstDayOf(const QStringList &cards)
{
    std::optional<QDateTime> earliest;
    for (const QString &card : cards)
        for (const SourceFile &file : filesOn(card))
            if (file.captureDate.isValid() && (!earliest || file.captureDate < *earliest))
                earliest = file.captureDate;
    if (!earliest)
        return std::nullopt;
    // A first picture at 02:30 on 26 July goes back to 20:30 on 25 July and gives 25 July; one at
    // 06:00 stays on the 26th. The result is midnight of that day, local time.
    return QDateTime(earliest->toLocalTime().addSecs(-6 * 3600).date(), QTime(0, 0));
}

bool ProjectRehearsal::ownsCard(const QString &card, const QString &root)
{
    return BackupQueue::drive(card) == BackupQueue::drive(root);
}

QMap<QString, QString> ProjectRehearsal::keptUnfinished(const QVariant &now, const QVariant &saved, const QString &root)
{
    // A dictionary holding anything but texts is no list of batches: it counts as empty.
    const auto texts = [](const QVariant &value) {
        QMap<QString, QString> map;
        const QVariantMap entries = value.toMap();
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry) {
            if (entry.value().typeId() != QMetaType::QString)
                return QMap<QString, QString>();
            map.insert(entry.key(), entry.value().toString());
        }
        return map;
    };
    // The closing slash keeps a sibling folder out: with root "/t/run", a key under "/t/run2"
    // isn't this run's.
    const QString mine = QDir::cleanPath(root) + u'/';
    QMap<QString, QString> kept;
    for (const auto &[key, folder] : texts(now).asKeyValueRange())
        if (key.startsWith(mine))
            kept.insert(key, folder);
    // The two loops take opposite sides of the same test, so no saved entry can overwrite one from
    // this run. Saved entries under the root are left out, as are current ones outside it.
    for (const auto &[key, folder] : texts(saved).asKeyValueRange())
        if (!key.startsWith(mine))
            kept.insert(key, folder);
    return kept;
}

ProjectRehearsal::ProjectRehearsal(Autotest &test, QStringList cards, QString root, QString out)
    : QObject(&test)
    , m_test(test)
    , m_cards(std::move(cards))
    , m_root(QDir::cleanPath(root))
    , m_out(std::move(out))
{
}

// Defined here, where IngestWindow is a complete type; the header only declares it, and the
// unique_ptr needs the whole type to delete the window.
ProjectRehearsal::~ProjectRehearsal() = default;

void ProjectRehearsal::start()
{
    // Read first, before any step of the run can change the setting.
    m_savedUnfinished = Defaults::standard().value(IngestModel::Keys::unfinishedBatches);
    m_test.keepSettings();
    m_environment = Environment::read(m_root);
    // Needs m_environment, which gives the name, the delivery, the plan and the backup root.
    m_project = makeProject();
    if (m_environment.plan)
        Autotest::print(QStringLiteral("plan: ") + NewProjectForm::summary(*m_environment.plan));
    nameCameraOwners();

    m_test.makeProject(m_project);
    m_project.makeFolders();
    QStringList made;
    QDirIterator walk(m_project.folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString relative = QDir(m_project.folder).relativeFilePath(walk.next());
        // Leaves out hidden entries at the project's top level and what lies in them; a hidden
        // file deeper down is still listed.
        if (!relative.startsWith(u'.'))
            made.append(relative);
    }
    // The iterator gives no fixed order, so sorting keeps the line comparable between runs.
    made.sort();
    Autotest::print(QStringLiteral("made: ") + made.join(QStringLiteral(" | ")));
    ProjectStore::add(m_project);

    // These switches are static and are set before openWindow creates the model that reads them.
    IngestModel::ignoreVolumes = true;
    IngestModel::testLimit = m_environment.testLimit;
    RunBackupJournal::install(*this, m_out);
    IngestLog::setFolder(m_out);
    openWindow();
    QTimer::singleShot(4s, this, [this] { firstCheck(); });
}

Project ProjectRehearsal::makeProject()
{
    Project project;
    project.name = m_environment.name;
    // With no dated picture on the cards, a fixed day keeps the folder name from changing with the
    // day of the run.
    project.firstDay = firstDayOf(m_cards).value_or(QDateTime(QDate(2026, 7, 25), QTime(0, 0)));
    project.days = 1;
    project.dayFolders = true;
    project.photographerFirst = true;
    project.deliveryCollections = m_environment.delivery;
    project.rawsAndFinals = true;
    project.folderPlan = m_environment.plan;
    // One name serves both places: the project goes to Work/NAME under the root, its backup to
    // NAME under the backup root.
    const QString folder = folderName(project.name, project.firstDay);
    project.folder = QDir(m_root).filePath(QStringLiteral("Work/") + folder);
    project.backupPath = QDir(m_environment.backupRoot).filePath(folder);
    return project;
}

void ProjectRehearsal::nameCameraOwners() const
{
    for (const QString &card : m_cards)
        for (const SourceFile &file : filesOn(card))
            if (!file.serial.isEmpty() && !CameraOwners::name(file.serial))
                CameraOwners::set(file.serial, QStringLiteral("Test"));
}

void ProjectRehearsal::openWindow()
{
    m_window = std::make_unique<IngestWindow>(m_cards);
    // The window owns the model, so this pointer is good only as long as m_window is.
    m_model = &m_window->model();
    const QString root = m_root;
    // Takes the place of opening the folders: the run only prints them. The root is captured as a
    // copy, so the callback doesn't depend on this object.
    m_model->runner().setOnOpenInKorvelo([root](const QStringList &folders, bool recursive) {
        QStringList shown;
        // Works on a copy, as remove changes the string in place: with root "/t/run",
        // "/t/run/Work/X" prints as "/Work/X".
        for (const QString &folder : folders)
            shown.append(QString(folder).remove(root));
        Autotest::print(QStringLiteral("opened after ingest (subfolders %1): ").arg(recursive ? u"true" : u"false")
                        + shown.join(QStringLiteral(" + ")));
    });
    m_window->resize(1360, IngestWindow::fitHeight());
    m_window->show();
    m_window->lower();
}

// Calls `then` at most once, and not at all if the run finishes first, so no clean-up may rely on
// it.
void ProjectRehearsal::pollFor(std::function<bool()> ready, std::function<void(bool held)> then)
{
    const Autotest::Clock::time_point deadline = Autotest::Clock::now() + Autotest::standardLimit();
    // The function is kept in a shared pointer so that it can schedule itself. It holds only a
    // weak pointer to itself, since a strong one would be a cycle that is never freed; the pending
    // timer holds the strong one.
    const auto look = std::make_shared<std::function<void()>>();
    *look = [this, ready = std::move(ready), then = std::move(then), deadline, weak = std::weak_ptr(look)] {
        if (m_test.isFinished())
            return;
        // Asked before the deadline is checked, so a condition that holds at the last look still
        // counts.
        if (ready())
            return then(true);
        if (Autotest::Clock::now() >= deadline)
            return then(false);
        if (const auto again = weak.lock())
            QTimer::singleShot(500ms, this, [again] { (*again)(); });
    };
    // Even the first look goes through the event loop, so `then` never runs before pollFor has
    // returned to its caller.
    QTimer::singleShot(0ms, this, [look] { (*look)(); });
}
