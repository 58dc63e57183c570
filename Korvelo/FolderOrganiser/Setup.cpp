#include "Korvelo/FolderOrganiser/Setup.h"

#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Support/UnicodeText.h"

#include <algorithm>

namespace FO {

QString Setup::Extra::key() const
{
    return keyPrefix + id.toString(QUuid::WithoutBraces).toUpper();
}

const Setup &Setup::recommended()
{
    static const Setup answers;
    return answers;
}

const Setup &Setup::bigConference()
{
    static const Setup answers = [] {
        Setup made;
        made.days = 5;
        made.extras = {
            Extra{QUuid::createUuid(), QStringLiteral("Exports to sort"),
                  QStringLiteral("the editor's JPEGs land here before sorting"), false, {}},
            Extra{QUuid::createUuid(), QStringLiteral("Client's folders"),
                  QStringLiteral("a copy of the client's own folders"), true,
                  {QStringLiteral("Main Stage"), QStringLiteral("Speaker Photos (ASAP)"),
                   QStringLiteral("Meet & Greet")}},
        };
        return made;
    }();
    return answers;
}

const Setup &Setup::blank()
{
    static const Setup answers = [] {
        Setup made;
        made.kind = Kind::simple;
        made.team = false;
        made.names = false;
        made.perCamera = false;
        made.selects = false;
        made.finals = false;
        made.custom = true;
        return made;
    }();
    return answers;
}

const QMap<QString, QString> &Setup::defaultWords()
{
    static const QMap<QString, QString> names = {
        {QStringLiteral("raws"), QStringLiteral("RAWS")},
        {QStringLiteral("finals"), QStringLiteral("FINALS")},
        {QStringLiteral("live"), QStringLiteral("Live Requests")},
        {QStringLiteral("eventFinals"), QStringLiteral("Event Finals")},
        {QStringLiteral("day"), QStringLiteral("Day")},
        {QStringLiteral("card"), QStringLiteral("Card")},
        {QStringLiteral("camera"), QStringLiteral("Camera")},
        {QStringLiteral("selects"), QStringLiteral("Selects")},
    };
    return names;
}

const QStringList &Setup::fixedNames()
{
    static const QStringList keys = {QStringLiteral("batch"), QStringLiteral("person"), QStringLiteral("wedding")};
    return keys;
}

int Setup::dayCount() const
{
    return std::clamp(days, 1, maxDays);
}

QString Setup::word(const QString &key) const
{
    const QString stored = UnicodeText::trimSpaces(words.value(key));
    if (!stored.isEmpty())
        return stored;
    return defaultWords().value(key, key);
}

QString Setup::exampleDayName(int day) const
{
    const int dayOfMonth = day + 9;
    return word(QStringLiteral("day")) + QStringLiteral(" %1 - %2").arg(day).arg(dayOfMonth)
           + DateText::ordinalSuffix(dayOfMonth);
}

std::optional<std::pair<QString, int>> Setup::added(const QString &key)
{
    static const QString prefix = QStringLiteral("add:");
    const qsizetype lastColon = key.lastIndexOf(QLatin1Char(':'));
    if (!key.startsWith(prefix) || lastColon < prefix.size())
        return std::nullopt;
    bool isNumber = false;
    const int index = key.mid(lastColon + 1).toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;
    return std::pair{key.mid(prefix.size(), lastColon - prefix.size()), index};
}

} // namespace FO
