/*
 * Makes a project's folders on disk and works out which of them a photo belongs in by its date.
 * makeFolders picks one layout from the record: wedding, video, a folder plan, or RAWS and FINALS.
 * Only the delivery folders under Event Finals are tidied afterwards, and what could not be
 * removed is returned. dayFolder builds its wedding paths from the same shoot names and "Day"
 * numbers that makeFolders uses, so the two must change together.
 */
#include "KorveloCore/Projects/Project.h"

#include "KorveloCore/Ingest/Settings/IngestSettings.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Files/DurableFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QString eventFinals = QStringLiteral("Event Finals");

void make(const QString &path)
{
    // A folder that cannot be made is skipped: the next one may still be possible.
    DurableFolders::make(Project::standardised(path));
}

// The names of a folder's entries, hidden ones left out; an unreadable folder lists empty.
QStringList list(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

bool isClutter(const QFileInfo &entry)
{
    // isFile() follows links, so the link test is what keeps a link with one of these names from
    // being deleted as clutter.
    static const QStringList names{QStringLiteral(".DS_Store"), QStringLiteral("Thumbs.db"), QStringLiteral(".directory")};
    return entry.isFile() && !entry.isSymLink() && names.contains(entry.fileName());
}

// Removes a folder that holds nothing, or nothing but files that file managers leave
// behind. Any other entry, hidden ones included (a copy in progress writes a hidden
// partial file), keeps the folder and every file in it.
bool removeIfEmpty(const QString &folder)
{
    QDir dir(folder);
    // isDir() is also true for a link to a folder, hence the second test.
    if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
        return false;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!std::all_of(entries.begin(), entries.end(), isClutter))
        return false;
    for (const QFileInfo &entry : entries)
        QFile::remove(entry.filePath());
    // rmdir takes only an empty folder, so an entry that arrived after the listing, or a clutter
    // file that would not go, makes this return false.
    return dir.rmdir(folder);
}

bool isFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// Removes folders under `finals` that are no longer wanted and returns, relative to it, those that
// had to stay because they still hold something. `wanted` has the form deliveryNames gives: a
// plain name, or a heading and a name joined by "/".
QStringList tidy(const QString &finals, const QStringList &wanted)
{
    // Matches the headings dayLabel writes, such as "Day 2 - 5th"; only these are searched one
    // level deeper.
    static const QRegularExpression dayHeading(QStringLiteral("^Day \\d+ - "));
    QStringList headings;
    for (const QString &name : wanted) {
        if (name.contains(u'/'))
            headings.append(name.section(u'/', 0, 0));
    }
    QStringList kept;
    for (const QString &entry : list(finals)) {
        const QString path = finals + u'/' + entry;
        if (wanted.contains(entry) || !isFolder(path))
            continue;
        if (!dayHeading.match(entry).hasMatch()) {
            if (!removeIfEmpty(path))
                kept.append(entry);
            continue;
        }
        // A heading is reported itself only if nothing inside it was. An unwanted "Day 3 - 6th"
        // with a full "01_A" gives "Day 3 - 6th/01_A" alone; with just a loose photo in it, it
        // gives "Day 3 - 6th".
        const qsizetype keptBefore = kept.size();
        for (const QString &inner : list(path)) {
            const QString relative = entry + u'/' + inner;
            if (!wanted.contains(relative) && isFolder(path + u'/' + inner) && !removeIfEmpty(path + u'/' + inner))
                kept.append(relative);
        }
        if (!headings.contains(entry) && !removeIfEmpty(path) && kept.size() == keptBefore)
            kept.append(entry);
    }
    return kept;
}

} // namespace

// The layouts are tried in order and the first that applies returns, except that a plan may go on
// to the delivery folders. The result is empty unless tidy ran and had to leave something.
QStringList Project::makeFolders() const
{
    if (wedding.value_or(false)) {
        for (const Shoot &shoot : shoots.value_or(QList<Shoot>())) {
            const QString name = shoot.folderName();
            make(raws() + u'/' + name);
            // A shoot of 3 days gets "Day 1" to "Day 3", one of 8 days stops at "Day 5", and one
            // of a single day or no stated length gets none. dayFolder clamps to the same five.
            for (qint64 day = 1; shoot.days && *shoot.days >= 2 && day <= std::min<qint64>(*shoot.days, 5); ++day)
                make(raws() + u'/' + name + QStringLiteral("/Day ") + QString::number(day));
            make(folder + QStringLiteral("/FINALS/") + name);
        }
        return {};
    }
    if (video.value_or(false)) {
        make(folder + QStringLiteral("/Video/Sorting"));
        for (const QString &path : sortingFolderNames())
            make(folder + QStringLiteral("/Video/Sorting/") + path);
        return {};
    }
    if (folderPlan) {
        make(raws());
        for (const QStringList &path : folderPlan->projectFolders())
            make(folder + u'/' + path.join(u'/'));
        // Only a plan that keeps the name FINALS and has Event Finals inside it goes on to the
        // delivery folders.
        if (folderPlan->finals != QStringLiteral("FINALS") || !folderPlan->inside.value(QStringLiteral("finals")).contains(eventFinals))
            return {};
    }
    if (!rawsAndFinals.value_or(false))
        return {};
    make(raws());
    if (!folderPlan)
        make(folder + QStringLiteral("/FINALS/Live Requests"));
    const QString finals = folder + QStringLiteral("/FINALS/") + eventFinals;
    make(finals);
    // The path is standardised first because a trailing slash would make fileName() empty.
    const QStringList names = deliveryNames(deliveryCollections.value_or(QStringList()), QFileInfo(standardised(folder)).fileName(), firstDay);
    for (const QString &name : names)
        make(finals + u'/' + name);
    return tidy(finals, names);
}

// Numbers the typed lines from 01, starting again under each day heading: "Day 1" followed by
// "Bride/Groom" gives "Day 1/01 Bride-Groom". Blank lines use up no number.
QStringList Project::sortingFolderNames() const
{
    static const QRegularExpression heading(QStringLiteral("^(?i)day\\s*(\\d+)$"));
    QStringList paths;
    QString currentHeading;
    int counter = 0;
    for (const QString &typed : sortingFolders.value_or(QStringList())) {
        QString line = UnicodeText::trimSpaces(typed);
        if (line.isEmpty())
            continue;
        if (const QRegularExpressionMatch match = heading.match(line); match.hasMatch()) {
            currentHeading = QStringLiteral("Day ") + match.captured(1);
            counter = 0;
            continue;
        }
        // "Church : Aisle" first becomes "Church  - Aisle", and the last replacement closes the
        // double space.
        line.replace(u':', QStringLiteral(" -")).replace(u'/', u'-').replace(QStringLiteral("  "), QStringLiteral(" "));
        ++counter;
        const QString name = QStringLiteral("%1 ").arg(counter, 2, 10, QLatin1Char('0')) + line;
        paths.append(currentHeading.isEmpty() ? name : currentHeading + u'/' + name);
    }
    return paths;
}

// Gives the path below the raws folder, or nothing when the date falls on none of the project's
// days.
std::optional<QString> Project::dayFolder(const QDateTime &date, const std::optional<QString> &owner) const
{
    if (!wedding.value_or(false)) {
        const std::optional<qint64> day = IngestSettings::projectDay(date, firstDay, days);
        return day ? std::optional<QString>(QStringLiteral("Day ") + QString::number(*day)) : std::nullopt;
    }
    const QList<Shoot> ordered = shootsByDate();
    std::optional<std::pair<Shoot, qint64>> chosen;
    for (const Shoot &shoot : std::as_const(ordered)) {
        const qint64 span = shoot.days ? std::clamp<qint64>(*shoot.days, 1, 5) : 1;
        const QDateTime start(shoot.date.toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
        const std::optional<qint64> day = IngestSettings::projectDay(date, start, span);
        if (!day)
            continue;
        const bool bySecond = owner && !shoot.second.isEmpty() && shoot.second.compare(*owner, Qt::CaseInsensitive) == 0;
        // The earliest matching shoot is held unless a later match has this owner as its second,
        // ignoring case; that one wins and ends the search.
        if (!chosen || bySecond) {
            chosen = std::pair(shoot, *day);
            if (bySecond)
                break;
        }
    }
    if (!chosen)
        return std::nullopt;
    const auto &[shoot, day] = *chosen;
    // Must agree with makeFolders, which makes no "Day" folders for a shoot shorter than two days.
    if (!shoot.days || *shoot.days < 2)
        return shoot.folderName();
    return shoot.folderName() + QStringLiteral("/Day ") + QString::number(day);
}
