/*
 * Works out what the wedding project window shows and may do from the values it holds. fresh() or
 * editingProject() fills the form, read() and addShoot() grow the list, and the shoots stay as
 * typed until cleaned() gives a tidied, sorted copy. sameNames() and example() start from that
 * copy, so they judge the same shoots that creating or saving hands to the project.
 */
#include "Korvelo/ProjectSheet/WeddingSeasonForm.h"

#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "KorveloCore/Projects/WeddingList.h"
#include "KorveloCore/Support/UnicodeText.h"
#include "Platform/Settings/Defaults.h"

#include <QDate>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

void sortByDate(QList<Project::Shoot> &shoots)
{
    std::stable_sort(shoots.begin(), shoots.end(),
                     [](const Project::Shoot &a, const Project::Shoot &b) { return a.date < b.date; });
}

// A booking already on the list: the same local day and the same clients but for case.
QString bookingKey(const QDateTime &date, const QString &clients)
{
    // Two bookings on 14 June 2027, for "Sophie & James" and "sophie & JAMES", both give
    // "2027-06-14|sophie & james", whatever their hours.
    return date.toLocalTime().date().toString(Qt::ISODate) + u'|' + clients.toLower();
}

} // namespace

QString WeddingSeasonForm::exampleCouple()
{
    return exampleSecond + QStringLiteral(" & ") + exampleFirst;
}

QString WeddingSeasonForm::defaultName(const QDateTime &now)
{
    // The local date decides: 30 September 2026 gives "Weddings 2026", 1 October 2026 gives
    // "Weddings 2027".
    const QDate today = now.toLocalTime().date();
    return QStringLiteral("Weddings ") + QString::number(today.month() >= 10 ? today.year() + 1 : today.year());
}

WeddingSeasonForm WeddingSeasonForm::fresh(const QDateTime &now)
{
    WeddingSeasonForm form;
    form.name = defaultName(now);
    form.root = NewProjectForm::storedFolder(NewProjectForm::rootKey);
    form.backupOn = Defaults::standard().boolValue(NewProjectForm::backupOnKey).value_or(true);
    form.backupRoot = NewProjectForm::storedFolder(NewProjectForm::backupRootKey);
    return form;
}

// root and backupRoot stay empty, as whyNotReady() doesn't ask for them once editing is set.
WeddingSeasonForm WeddingSeasonForm::editingProject(const Project &project)
{
    WeddingSeasonForm form;
    form.editing = project;
    form.name = project.name;
    form.shoots = project.shoots.value_or(QList<Project::Shoot>());
    return form;
}

QString WeddingSeasonForm::trimmedName() const
{
    return UnicodeText::trimSpaces(name);
}

QString WeddingSeasonForm::folderName() const
{
    return Project::folderName(name, {}, false, false);
}

QList<Project::Shoot> WeddingSeasonForm::cleaned() const
{
    QList<Project::Shoot> tidy = shoots;
    for (Project::Shoot &shoot : tidy) {
        shoot.clients = UnicodeText::trimSpaces(shoot.clients);
        shoot.second = UnicodeText::trimSpaces(shoot.second);
        if (shoot.kind != weddingKind)
            shoot.days.reset();
    }
    sortByDate(tidy);
    return tidy;
}

std::optional<QString> WeddingSeasonForm::sameNames() const
{
    // Counted on the tidied shoots, so a stray space at the end of a name can't hide a clash. The
    // map is sorted by key, so the names come out in a steady order, each once however many shoots
    // share it.
    QMap<QString, int> counts;
    for (const Project::Shoot &shoot : cleaned())
        ++counts[shoot.folderName()];
    QStringList shared;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count) {
        if (count.value() > 1)
            shared.append(count.key());
    }
    if (shared.isEmpty())
        return std::nullopt;
    return QStringLiteral("These would share a folder: ") + shared.join(QStringLiteral(", "))
        + QStringLiteral(". Give them different names.");
}

WeddingSeasonForm::Example WeddingSeasonForm::example() const
{
    const QList<Project::Shoot> tidy = cleaned();
    // The earliest wedding with clients is preferred, then the earliest shoot of any kind with
    // clients, and last a fixed sample.
    auto sample = std::find_if(tidy.cbegin(), tidy.cend(), [](const Project::Shoot &shoot) {
        return shoot.kind == weddingKind && !shoot.clients.isEmpty();
    });
    if (sample == tidy.cend())
        sample = std::find_if(tidy.cbegin(), tidy.cend(),
                              [](const Project::Shoot &shoot) { return !shoot.clients.isEmpty(); });
    if (sample == tidy.cend())
        return {QStringLiteral("2027-06-14 ") + exampleCouple(), exampleCouple() + QStringLiteral(" 14/06/27")};
    // The set name writes a slash as {slash}: one holding 14{slash}06{slash}27 is shown as
    // 14/06/27.
    QString set = Project::weddingSetName(*sample);
    return {sample->folderName(), set.replace(QStringLiteral("{slash}"), QStringLiteral("/"))};
}

// The first thing missing gives the text, so the order of the checks is the order in which the
// user is led through them. Shared folders are left to sameNames().
std::optional<QString> WeddingSeasonForm::whyNotReady() const
{
    if (trimmedName().isEmpty())
        return QStringLiteral("Type the season's name first.");
    if (editing)
        return std::nullopt;
    if (folderName().isEmpty())
        return QStringLiteral("Type a name with letters or digits: it names the season's folder.");
    if (!root)
        return QStringLiteral("Choose where projects live first.");
    if (backupOn && !backupRoot)
        return QStringLiteral("Choose the backup folder first, or turn off the backup.");
    return std::nullopt;
}

void WeddingSeasonForm::read(const QString &text)
{
    const std::optional<WeddingList::Reply> reply = WeddingList::parse(text);
    // Text that can't be parsed leaves the name, shoots and checks as they were.
    if (!reply) {
        problem = unreadable;
        return;
    }
    problem.reset();
    if (reply->name && !editing)
        name = *reply->name;
    // Seeded with the shoots already listed and grown with each one added, so a booking that comes
    // twice in the same text is also added once.
    QSet<QString> listed;
    for (const Project::Shoot &shoot : std::as_const(shoots))
        listed.insert(bookingKey(shoot.date, shoot.clients));
    for (const WeddingList::Booking &booking : reply->bookings) {
        const QString key = bookingKey(booking.date, booking.clients);
        if (listed.contains(key))
            continue;
        listed.insert(key);
        Project::Shoot shoot;
        shoot.id = QUuid::createUuid();
        shoot.date = booking.date;
        shoot.clients = booking.clients;
        shoot.kind = booking.kind;
        shoot.second = booking.second;
        if (booking.days >= 2)
            shoot.days = booking.days;
        shoots.append(shoot);
    }
    sortByDate(shoots);
    checks = reply->checks;
}

void WeddingSeasonForm::addShoot(const QDateTime &now)
{
    Project::Shoot shoot;
    shoot.id = QUuid::createUuid();
    // Searched rather than taken from the end, because a date edited in a row doesn't sort the
    // list again.
    shoot.date = shoots.isEmpty() ? now
                                  : std::max_element(shoots.cbegin(), shoots.cend(), [](const auto &a, const auto &b) {
                                        return a.date < b.date;
                                    })->date;
    shoot.kind = weddingKind;
    shoots.append(shoot);
}
