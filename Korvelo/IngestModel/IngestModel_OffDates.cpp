// Photos from days outside the project: one choice per day, for every card of the
// window, with a default from how far the day lies from the project.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Support/DateText.h"

#include <QDate>

#include <algorithm>

namespace {

// A wedding's photos count as the shoot's for a day after it.
constexpr qint64 weddingReach = 2;
// An event's for two days either side.
constexpr qint64 eventReach = 3;
// Beyond a week the distance no longer helps the user place the day.
constexpr qint64 shownDistance = 8;

bool nearAShoot(const QString &key, const Project &project)
{
    const QList<Project::Shoot> shoots = project.shoots.value_or(QList<Project::Shoot>());
    return std::any_of(shoots.cbegin(), shoots.cend(), [&](const Project::Shoot &shoot) {
        const qint64 days = std::clamp<qint64>(shoot.days.value_or(1), 1, 5);
        return IngestSettings::daysAway(key, shoot.date, days) < weddingReach;
    });
}

} // namespace

IngestModel::OffDateChoice IngestModel::defaultChoice(const QString &key, const Project &project)
{
    const bool near = project.wedding.value_or(false)
        ? nearAShoot(key, project)
        : IngestSettings::daysAway(key, project.firstDay, project.days) < eventReach;
    return near ? OffDateChoice::copyOpen : OffDateChoice::leave;
}

IngestModel::OffDateChoice IngestModel::offDateChoice(const QString &key) const
{
    if (const auto chosen = m_offDateChoices.constFind(key); chosen != m_offDateChoices.cend())
        return *chosen;
    return m_project ? defaultChoice(key, *m_project) : OffDateChoice::leave;
}

QString IngestModel::offDateText(const QString &key, const IngestCount &count) const
{
    if (key == Replanning::undatedKey)
        return count.text() + QStringLiteral(" without a capture date");
    QString text = count.text() + QStringLiteral(" from ");
    // Calendar days, as the keys name them: the zone has been applied in making them.
    const QDate day = IngestSettings::parseDay(key) ? QDate::fromString(key, Qt::ISODate) : QDate();
    if (!day.isValid() || !m_project)
        return text + key;
    const QDate first = QDate::fromString(IngestSettings::day(m_project->firstDay), Qt::ISODate);
    const bool sameYear = day.year() == first.year();
    // Noon of the day: its date in any zone the formatting may apply.
    text += DateText::forUser(QDateTime(day, QTime(12, 0)), sameYear ? QStringLiteral("dMMM") : QStringLiteral("yMMMd"));
    if (m_project->wedding.value_or(false))
        return text + QStringLiteral(", with no shoot on the list that day");
    const qint64 away = IngestSettings::daysAway(key, m_project->firstDay, m_project->days);
    const QString side = day < first
        ? QStringLiteral("before")
        : QStringLiteral("after");
    if (away == 1)
        return text + QStringLiteral(" (the day %1)").arg(side);
    if (away < shownDistance)
        return text + QStringLiteral(" (%1 days %2)").arg(away).arg(side);
    return text;
}
