#include "KorveloCore/Projects/BriefImport.h"

#include "KorveloCore/Projects/DayHeading.h"
#include "KorveloCore/Support/UnicodeText.h"

#include <QRegularExpression>

#include <algorithm>

namespace BriefImport {

namespace {

const QString header = QStringLiteral("KORVELO PROJECT");

// The lines after the first header; without a header, the whole text when it names a
// first day; absent otherwise.
std::optional<QStringList> block(const QStringList &lines)
{
    const auto first = std::find_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.toUpper().startsWith(header);
    });
    if (first != lines.cend())
        return QStringList(first + 1, lines.cend());
    const bool namesFirstDay = std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.toLower().startsWith(QStringLiteral("first day:"));
    });
    return namesFirstDay ? std::optional(lines) : std::nullopt;
}

// The value of a line carrying `key` ("Name" in "Name: Gala"); absent for other lines.
// An empty or "Unconfirmed" value reads as empty.
std::optional<QString> valueOf(const QString &line, const QString &key)
{
    const QString start = key.toLower() + u':';
    if (!line.toLower().startsWith(start))
        return std::nullopt;
    const QString value = UnicodeText::trimSpaces(line.mid(start.size()));
    return value.toLower().startsWith(QStringLiteral("unconfirmed")) ? QString() : value;
}

std::optional<QString> present(const QString &value)
{
    return value.isEmpty() ? std::nullopt : std::optional(value);
}

std::optional<QDateTime> dayOf(const QString &value)
{
    const QDate date = QDate::fromString(value, QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? std::optional(date.startOfDay()) : std::nullopt;
}

std::optional<qint64> integerOf(const QString &value)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    bool fits = false;
    const qint64 number = decimal.match(value).hasMatch() ? value.toLongLong(&fits) : 0;
    return fits ? std::optional(number) : std::nullopt;
}

bool saysNothing(const QString &check)
{
    static const QStringList nothing = {
        QStringLiteral("none"), QStringLiteral("n/a"),     QStringLiteral("na"),
        QStringLiteral("nothing"), QStringLiteral("-"),   QStringLiteral("\u2013"),
        QStringLiteral("none."), QStringLiteral("nothing to check")};
    return check.isEmpty() || nothing.contains(check.toLower());
}

class Reader
{
public:
    // False once the block has ended.
    bool read(QString line)
    {
        if (line.startsWith(QStringLiteral("```")))
            return !(m_daySeen || m_reply.name);
        if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* ")))
            line = line.mid(2);
        if (line.isEmpty())
            return true;
        if (const std::optional<QString> check = valueOf(line, QStringLiteral("Check"))) {
            if (!saysNothing(*check))
                m_reply.checks.append(*check);
            m_inChecks = true;
        } else if (!m_inChecks && !(!m_inDelivery && readHead(line))) {
            readDelivery(line);
        }
        return true;
    }

    std::optional<Reply> reply() const
    {
        if (!m_reply.name && !m_reply.firstDay && m_reply.delivery.isEmpty())
            return std::nullopt;
        return m_reply;
    }

private:
    bool readHead(const QString &line)
    {
        if (const std::optional<QString> name = valueOf(line, QStringLiteral("Name")))
            m_reply.name = present(*name);
        else if (const std::optional<QString> day = valueOf(line, QStringLiteral("First day")))
            m_reply.firstDay = dayOf(*day);
        else if (const std::optional<QString> days = valueOf(line, QStringLiteral("Days")))
            m_reply.days = integerOf(*days);
        else
            return false;
        return true;
    }

    void readDelivery(const QString &line)
    {
        if (DayHeading::matches(line)) {
            m_inDelivery = true;
            m_daySeen = true;
        }
        if (m_inDelivery)
            m_reply.delivery.append(line);
    }

    Reply m_reply;
    bool m_inDelivery = false;
    bool m_inChecks = false;
    bool m_daySeen = false;
};

} // namespace

qsizetype Reply::dayCount() const
{
    return std::count_if(delivery.cbegin(), delivery.cend(), DayHeading::matches);
}

std::optional<Reply> parse(const QString &text)
{
    const std::optional<QStringList> lines = block(UnicodeText::trimmedLines(text));
    if (!lines)
        return std::nullopt;
    Reader reader;
    for (const QString &line : *lines) {
        if (!reader.read(line))
            break;
    }
    return reader.reply();
}

} // namespace BriefImport
