#include "Korvelo/ProjectSheet/NewProjectForm.h"

#include "KorveloCore/Projects/DayHeading.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString separator = QStringLiteral(" \u203A ");

QString counted(qsizetype count, const QString &one)
{
    return QString::number(count) + u' ' + one + (count == 1 ? QString() : QStringLiteral("s"));
}

// The first name's last folder, with a sign that more follow.
QString firstOf(const QStringList &names)
{
    return names.first().section(u'/', -1) + (names.size() > 1 ? QStringLiteral(", \u2026") : QString());
}

} // namespace

QString NewProjectForm::summary(const FolderPlan &plan)
{
    QStringList words;
    if (plan.parent)
        words.append(*plan.parent);
    for (const FolderPlan::Step &step : plan.steps)
        words.append(step.isSplit() ? u'(' + step.word() + u')' : step.word());
    return words.isEmpty() ? QStringLiteral("Straight into the project folder") : words.join(separator);
}

QString NewProjectForm::sortingSummary() const
{
    Project scratch;
    scratch.folder = QStringLiteral("/");
    scratch.firstDay = firstDay;
    scratch.days = days;
    scratch.dayFolders = true;
    scratch.sortingFolders = deliveryItems();
    const QStringList names = scratch.sortingFolderNames();
    if (names.isEmpty())
        return QStringLiteral("Optional: the brief's categories as folders to sort clips into (General Textures, "
                              "Keynote session\u2026).");
    return counted(names.size(), QStringLiteral("folder")) + QStringLiteral(": ") + firstOf(names);
}

QString NewProjectForm::collectionsSummary() const
{
    const QStringList items = deliveryItems();
    const QStringList names = Project::deliveryNames(items, autoName(), firstDay);
    if (names.isEmpty())
        return QStringLiteral("Optional: the client's brief as collections, waiting in Lightroom for you to sort into.");
    const auto daySets = std::count_if(items.cbegin(), items.cend(), DayHeading::matches);
    QString text = counted(names.size(), QStringLiteral("collection"));
    if (daySets > 0)
        text += QStringLiteral(" in ") + counted(daySets, QStringLiteral("day set"));
    return text + QStringLiteral(", numbered in delivery order: ") + firstOf(names);
}

QList<NewProjectForm::ReplyPart> NewProjectForm::replyParts() const
{
    if (!reply)
        return {};
    QList<ReplyPart> parts;
    const QString typed = trimmedName();
    parts.append({QStringLiteral("name"), QStringLiteral("Name: ")
                                              + (typed.isEmpty() ? QStringLiteral("\u2013 (type it in below)") : typed)
                                              + (reply->name ? QString() : QStringLiteral(" (not in the reply)"))});
    Project span;
    span.firstDay = firstDay;
    span.days = days;
    QString dates = QStringLiteral("Dates: ") + Project::dateText(firstDay);
    dates += days < 2 ? QStringLiteral(", 1 day")
                      : QStringLiteral(" to %1, %2 days").arg(Project::dateText(span.lastDay())).arg(days);
    if (!reply->firstDay)
        dates += QStringLiteral(" (the first day wasn't in the reply: set it below)");
    parts.append({QStringLiteral("dates"), dates});

    const QStringList &lines = reply->delivery;
    const auto firstHeading = std::find_if(lines.cbegin(), lines.cend(), DayHeading::matches);
    if (firstHeading == lines.cend()) {
        if (!lines.isEmpty())
            parts.append({QStringLiteral("day:-"), counted(lines.size(), QStringLiteral("collection"))});
        return parts;
    }
    for (auto heading = firstHeading; heading != lines.cend();) {
        const auto next = std::find_if(heading + 1, lines.cend(), DayHeading::matches);
        parts.append({QStringLiteral("day:") + *heading,
                      *heading + QStringLiteral(": ") + counted(next - heading - 1, QStringLiteral("collection"))});
        heading = next;
    }
    return parts;
}

QStringList NewProjectForm::unconfirmed() const
{
    QStringList keys;
    for (const ReplyPart &part : replyParts()) {
        if (!confirmed.contains(part.key) && !keys.contains(part.key))
            keys.append(part.key);
    }
    return keys;
}

void NewProjectForm::applyReply(const BriefImport::Reply &replied)
{
    reply = replied;
    confirmed.clear();
    if (replied.name && trimmedName().isEmpty())
        name = *replied.name;
    if (replied.firstDay) {
        firstDay = *replied.firstDay;
        dateTouched = true;
    }
    if (replied.days && *replied.days >= 1 && *replied.days <= 14)
        days = *replied.days;
    if (!replied.delivery.isEmpty()) {
        delivery = replied.delivery.join(u'\n');
        collectionsOpen = true;
    }
}
