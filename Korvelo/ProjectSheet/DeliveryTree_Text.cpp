#include "Korvelo/ProjectSheet/DeliveryTree.h"

#include "KorveloCore/Projects/DayHeading.h"
#include "KorveloCore/Support/UnicodeText.h"

QList<DeliveryTree::Group> DeliveryTree::parse(const QString &text)
{
    QList<Group> groups;
    for (const QString &piece : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = UnicodeText::trimSpaces(piece);
        if (line.isEmpty())
            continue;
        if (const std::optional<qint64> day = DayHeading::day(line)) {
            groups.append({QUuid::createUuid(), day, {}});
            continue;
        }
        if (groups.isEmpty())
            groups.append({QUuid::createUuid(), std::nullopt, {}});
        groups.last().items.append({QUuid::createUuid(), line});
    }
    return groups;
}

QString DeliveryTree::text(const QList<Group> &groups)
{
    QStringList lines;
    for (const Group &group : groups) {
        if (group.day)
            lines.append(QStringLiteral("Day ") + QString::number(*group.day));
        for (const Item &item : group.items) {
            const QString name = UnicodeText::trimSpaces(item.name);
            if (!name.isEmpty())
                lines.append(name);
        }
    }
    return lines.join(u'\n');
}
