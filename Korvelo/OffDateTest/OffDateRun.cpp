/*
 * Makes a throw-away project from the environment, opens the ingest window on the cards and drives
 * it up to the copy. Each step hands the next to the driver's waits as a callback: cards read,
 * clocks searched, first report, off-date choices, folders left out, copy, then audit() or end().
 * The steps share m_project and m_model, a pointer into the window that is valid from openWindow()
 * until end(). A step that changes choices or left-out folders goes on through afterPlan(), so
 * that the next one reads a plan with the change in it.
 */
#include "Korvelo/OffDateTest/OffDateRun.h"

#include "Korvelo/Autotest/Autotest.h"
#include "Korvelo/Autotest/PlanDelay.h"
#include "Korvelo/Autotest/RunBackupJournal.h"
#include "Korvelo/Autotest/SelectsRehearsal.h"
#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/IngestLog.h"
#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Projects/ProjectWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr int statusUsage = 2;
constexpr auto pollEvery = 200ms;
// A search that finds no clock shot still ends; one that finds none for this long after
// it started is taken as a card without clock shots.
constexpr auto clockGrace = 3s;
const QString projectFolderName = QStringLiteral("OffDateTest");

} // namespace

QList<Project::Shoot> OffDateRun::weddingShoots(const QString &text)
{
    QList<Project::Shoot> shoots;
    // Empty fields are kept within an item, so each field is found by its position: "DAY=A &
    // B==C=2" gives clients "A & B", kind "Wedding", second "C" and 2 days. A short item works
    // too, since value() returns an empty string past the end.
    for (const QString &item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u'=');
        const std::optional<QDateTime> date = IngestSettings::parseDay(parts.value(0));
        if (!date)
            continue;
        Project::Shoot shoot;
        shoot.id = QUuid::createUuid();
        shoot.date = *date;
        shoot.clients = parts.value(1);
        shoot.kind = parts.value(2).isEmpty() ? QStringLiteral("Wedding") : parts.value(2);
        shoot.second = parts.value(3);
        bool whole = false;
        const qint64 days = parts.value(4).toLongLong(&whole);
        if (whole)
            shoot.days = days;
        shoots.append(shoot);
    }
    return shoots;
}

qint64 OffDateRun::projectDays(const QString &text)
{
    // "3" gives 3; "0", "-2", "two" and an unset variable all give 1.
    bool whole = false;
    const qint64 days = text.toLongLong(&whole);
    // A project of no days, or of fewer, has nowhere to put any photo.
    return whole && days > 0 ? days : 1;
}

IngestModel::OffDateChoices OffDateRun::offDateChoices(const QString &text, QStringList *skipped)
{
    static const QMap<QString, IngestModel::OffDateChoice> words{{QStringLiteral("leave"), IngestModel::OffDateChoice::leave},
                                                                 {QStringLiteral("copy"), IngestModel::OffDateChoice::copy},
                                                                 {QStringLiteral("open"), IngestModel::OffDateChoice::copyOpen}};
    IngestModel::OffDateChoices choices;
    for (const QString &piece : text.split(u',', Qt::SkipEmptyParts)) {
        // Empty parts are dropped, so "=copy" has one part and counts as skipped, as does a word
        // in another case such as "Copy". Of two pieces with the same key the later one wins.
        const QStringList parts = piece.split(u'=', Qt::SkipEmptyParts);
        if (parts.size() == 2 && words.contains(parts[1]))
            choices.insert(parts[0], words.value(parts[1]));
        else if (skipped)
            skipped->append(piece);
    }
    return choices;
}

QString OffDateRun::relativeTo(const QString &folder, const QString &path)
{
    // relativeFilePath() answers "." for the folder itself and climbs with "../" for a path
    // outside it.
    const QString relative = QDir(folder).relativeFilePath(path);
    return relative == u'.' ? QString() : relative;
}

OffDateRun::OffDateRun(Autotest &test, QString root, QString out, QStringList cards)
    : QObject(&test)
    , m_test(test)
    , m_root(QDir::cleanPath(root))
    , m_out(std::move(out))
    , m_cards(std::move(cards))
    , m_environment(QProcessEnvironment::systemEnvironment())
{
}

OffDateRun::~OffDateRun() = default;

void OffDateRun::start()
{
    // Kept before anything else, so that even a run refused at once leaves the settings
    // as it found them, the windows' own included.
    m_test.keepSettings();
    const std::optional<QDateTime> day = IngestSettings::parseDay(value(QStringLiteral("PROJECT_DAY")));
    if (!day) {
        Autotest::print(QStringLiteral("PROJECT_DAY=yyyy-MM-dd needed"));
        if (m_test.quit)
            m_test.quit(statusUsage);
        return;
    }
    QStringList skipped;
    // The call fills `skipped` before the loop's first pass, so the list is complete when it is
    // printed. These owners must be set before nameCameras(), which names only cameras that have
    // none.
    for (const auto &[serial, owner] : SelectsRehearsal::owners(value(QStringLiteral("OWNERS")), &skipped))
        CameraOwners::set(serial, owner);
    for (const QString &piece : skipped)
        Autotest::print(QStringLiteral("OWNERS: skipped \"") + piece + QStringLiteral("\" (serial=owner expected)"));
    RunBackupJournal::install(*this, m_out);

    m_project = makeProject(*day);
    // A folder or project file that can't be made does not stop the run: the plan and
    // the copy show what follows from it.
    m_test.makeProject(m_project);
    m_project.makeFolders();
    ProjectStore::add(m_project);
    // This flag and the plan delay are set before the window brings up its model, so that they
    // hold from the first plan on.
    IngestModel::ignoreVolumes = true;
    PlanDelay::apply(PlanDelay::seconds(m_environment));
    IngestLog::setFolder(m_out);

    if (has(QStringLiteral("NAME_CAMERAS")))
        nameCameras();
    if (has(QStringLiteral("ONLY"))) {
        // The window opens without cards and gets the chosen files as a selection; opened on the
        // cards it would bring in their other photos too.
        const QStringList chosen = selectOnly();
        openWindow({});
        m_model->addSelection(chosen);
    } else {
        openWindow(m_cards);
    }
    m_model->setProject(m_project);
    m_test.waitFor(
        QStringLiteral("the cards to be read"), {0ms, pollEvery},
        [this] {
            // An empty `files` means a card not read yet, which differs from a card read and found
            // to hold nothing. With no sources at all the test is true at once.
            return std::all_of(m_model->sources().cbegin(), m_model->sources().cend(),
                               [](const IngestSource &source) { return source.files.has_value(); });
        },
        [this] { searchClocks(); });
}

Project OffDateRun::makeProject(const QDateTime &day)
{
    Project project;
    project.name = QStringLiteral("Off Date Test");
    project.firstDay = day;
    project.days = projectDays(value(QStringLiteral("PROJECT_DAYS")));
    project.dayFolders = true;
    if (has(QStringLiteral("WEDDING"))) {
        project.wedding = true;
        project.rawsAndFinals = true;
        project.photographerFirst = true;
        project.shoots = weddingShoots(value(QStringLiteral("WEDDING")));
        project.fitSeason();
    }
    project.folder = QDir(m_root).filePath(projectFolderName);
    QDir().mkpath(project.folder);
    if (has(QStringLiteral("MODERN"))) {
        project.rawsAndFinals = true;
        project.photographerFirst = true;
    }
    if (has(QStringLiteral("BACKUP_TO")))
        project.backupPath = QDir(value(QStringLiteral("BACKUP_TO"))).filePath(projectFolderName);
    if (has(QStringLiteral("COPY_TO"))) {
        try {
            // makeLocation() may throw. The project's fields are set only after it has returned,
            // so a failure leaves both copyTo and locations as they were.
            const QString location = project.makeLocation(value(QStringLiteral("COPY_TO")));
            project.copyTo = location;
            project.locations = QStringList{location};
        } catch (const Project::Failure &) {
            // The project goes on without the extra location; the plan shows it.
        }
    }
    return project;
}

void OffDateRun::nameCameras() const
{
    // The name is looked up for each file, so owners from OWNERS stay. A serial "3001234" becomes
    // "Other 1234"; one shorter than four characters is used whole.
    for (const QString &card : m_cards)
        for (const SourceFile &file : CardScanner::scan(card, IngestSettings::LockFilter::both))
            if (!file.serial.isEmpty() && !CameraOwners::name(file.serial))
                CameraOwners::set(file.serial, QStringLiteral("Other ") + file.serial.right(4));
}

QStringList OffDateRun::selectOnly() const
{
    QSet<QString> wanted;
    for (const QString &name : value(QStringLiteral("ONLY")).split(u',', Qt::SkipEmptyParts))
        wanted.insert(name.toLower());
    QStringList chosen;
    QStringList names;
    for (const QString &card : m_cards) {
        for (const SourceFile &file : CardScanner::scan(card, IngestSettings::LockFilter::both)) {
            // ONLY gives names without extension, in any case: "img_0001" picks the raw file
            // IMG_0001 on each card that has one, and passes over a file of that name whose
            // extension is not a raw one.
            const QFileInfo info(file.url);
            if (wanted.contains(info.completeBaseName().toLower())
                && FileKinds::rawExtensions().contains(info.suffix().toLower())) {
                chosen.append(file.url);
                names.append(info.fileName());
            }
        }
    }
    // Only the printed names are sorted; the chosen paths keep the order of the scan.
    names.sort();
    Autotest::print(QStringLiteral("selected: ") + names.join(QStringLiteral(", ")));
    return chosen;
}

void OffDateRun::openWindow(const QStringList &sources)
{
    m_window = std::make_unique<IngestWindow>(sources);
    m_model = &m_window->model();
    // The copied folders stay closed: the run looks at the project folder itself.
    m_model->runner().setOnOpenInKorvelo([](const QStringList &, bool) {});
    m_window->resize(1360, IngestWindow::fitHeight());
    m_window->show();
    // The window goes behind the others. Snapshots don't suffer from that, since grab() renders
    // the widget itself rather than the screen.
    m_window->lower();
}

// Change the model first and then call this; a change made afterwards need not be in the plan that
// `then` reads.
void OffDateRun::afterPlan(std::function<void()> then)
{
    m_test.afterReplan(*m_model, QStringLiteral("the ingest"), std::move(then));
}

void OffDateRun::searchClocks()
{
    m_model->options().setClockSync(true);
    IngestModel::TextMap notes = m_model->batchNotes();
    notes.insert(QStringLiteral("Day 1"), QStringLiteral("Test"));
    m_model->setBatchNotes(notes);
    const Autotest::Clock::time_point started = Autotest::Clock::now();
    m_test.waitFor(
        QStringLiteral("the clock search"), {0ms, pollEvery},
        [this, started] {
            const CameraClocks &clocks = m_model->clocks();
            // An idle search at the first polls may be one that has not begun, so without offsets
            // the wait goes on until more than 3 s have passed. With offsets there after 1 s and
            // no search running, it ends at the next poll.
            return !clocks.search() && (!clocks.offsets().isEmpty() || Autotest::Clock::now() - started > clockGrace);
        },
        [this] { afterPlan([this] { firstReport(); }); });
}

void OffDateRun::firstReport()
{
    Autotest::print(QStringLiteral("clocks: ") + clockSummary());
    report(QStringLiteral("as the window opens (default choices)"));
    if (has(QStringLiteral("SNAPSHOT")))
        snapshot(value(QStringLiteral("SNAPSHOT")));
    applyOffDates();
}

void OffDateRun::applyOffDates()
{
    if (!has(QStringLiteral("OFFDATE")))
        return afterOffDates();
    // Starts from the choices in force, so a group that OFFDATE does not mention keeps its own;
    // for the same key the new choice replaces the old.
    IngestModel::OffDateChoices choices = m_model->offDateChoices();
    choices.insert(offDateChoices(value(QStringLiteral("OFFDATE"))));
    m_model->setOffDateChoices(choices);
    afterPlan([this] { afterOffDates(); });
}

void OffDateRun::afterOffDates()
{
    const auto offDateReport = [this] {
        if (has(QStringLiteral("OFFDATE")))
            report(QStringLiteral("after OFFDATE=") + value(QStringLiteral("OFFDATE")));
    };
    if (!has(QStringLiteral("LEAVE_OUT"))) {
        // Without folders to leave out the copy starts from this plan, and its report
        // follows while the cards are copied.
        copyOrStop(offDateReport);
        return;
    }
    offDateReport();
    applyLeaveOut();
}

void OffDateRun::applyLeaveOut()
{
    QSet<QString> leftOut = m_model->leftOutFolders();
    for (const QString &name : value(QStringLiteral("LEAVE_OUT")).split(u',', Qt::SkipEmptyParts)) {
        const QList<FolderTree::Row> &rows = m_model->tree().rows;
        // Takes the first row with exactly this name that holds photos; a later row of the same
        // name is not touched. The set holds paths, so naming a folder twice adds it once.
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&name](const FolderTree::Row &r) { return r.name == name && r.photos > 0; });
        if (row == rows.cend())
            Autotest::print(QStringLiteral("no folder called ") + name + QStringLiteral(" in the tree"));
        else
            leftOut.insert(row->path);
    }
    m_model->setLeftOutFolders(leftOut);
    afterPlan([this] { afterLeaveOut(); });
}

void OffDateRun::afterLeaveOut()
{
    report(QStringLiteral("after LEAVE_OUT=") + value(QStringLiteral("LEAVE_OUT")));
    if (has(QStringLiteral("SNAPSHOT_AFTER")))
        snapshot(value(QStringLiteral("SNAPSHOT_AFTER")));
    copyOrStop([] {});
}

void OffDateRun::copyOrStop(const std::function<void()> &whileCopying)
{
    // The reports printed so far show the blockers; a plan-only run ends on them too.
    if (has(QStringLiteral("PLAN_ONLY")) || !m_model->blockers().isEmpty()) {
        end();
        return;
    }
    m_model->requestStart();
    whileCopying();
    m_test.waitFor(QStringLiteral("the copy to finish"), {0ms, pollEvery}, [this] { return m_model->isFinished(); },
                   [this] { audit(); });
}

void OffDateRun::end()
{
    // The watches stop while the window still stands, and m_model is cleared along with the window
    // it points into. finish() comes last, and no step may read the model after this.
    ProjectWatch::shared().stopAll();
    m_window.reset();
    m_model = nullptr;
    m_test.finish();
}
