/*
 * Splits a file-name pattern into literal texts and tokens and answers questions about it from
 * those parts. Nothing is cached: parts() reads the text anew on each call, which leaves the
 * object without mutable state. A token counts as resolved when its name is built in or when the
 * installed variable engine gives a value for it with a sample file's facts.
 */
#include "KorveloCore/Ingest/Settings/RenameTemplate.h"

#include "KorveloCore/Support/UnicodeText.h"

#include <algorithm>

namespace {

// Leading colons are skipped and the next one splits off the argument, so ":date:HH:mm" gives the
// name "date" and the argument "HH:mm". An empty argument, as in "{seq:}", counts as none, so the
// token's default applies.
RenameTemplate::Token token(const QString &raw)
{
    QStringView rest(raw);
    while (rest.startsWith(QLatin1Char(':')))
        rest = rest.mid(1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {rest.toString().toLower(), std::nullopt, raw};
    const QStringView argument = rest.mid(colon + 1);
    return {rest.left(colon).toString().toLower(),
            argument.isEmpty() ? std::nullopt : std::optional<QString>(argument.toString()), raw};
}

bool hasTokenNamed(const QList<RenameTemplate::Part> &parts, QLatin1String name)
{
    return std::any_of(parts.cbegin(), parts.cend(), [name](const RenameTemplate::Part &part) {
        const auto *token = std::get_if<RenameTemplate::Token>(&part);
        return token && token->name == name;
    });
}

} // namespace

RenameTemplate::RenameTemplate(QString text)
    : m_text(std::move(text))
{
}

// "A{date}_{seq" gives the literal "A", the token "date" and the literal "_{seq". An empty text
// gives no parts, while "{}" gives a token with an empty name.
QList<RenameTemplate::Part> RenameTemplate::parts() const
{
    QList<Part> parts;
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = m_text.indexOf(QLatin1Char('{'), from);
        const qsizetype close = open < 0 ? -1 : m_text.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0) {
            // No brace, or one never closed: ordinary text to the end.
            if (from < m_text.size())
                parts.append(Literal{m_text.mid(from)});
            return parts;
        }
        if (open > from)
            parts.append(Literal{m_text.mid(from, open - from)});
        parts.append(token(m_text.mid(open + 1, close - open - 1)));
        from = close + 1;
    }
}

// A pattern of nothing but spaces counts as empty, and render then keeps the file's own name.
bool RenameTemplate::isEmpty() const
{
    return UnicodeText::trimSpaces(m_text).isEmpty();
}

bool RenameTemplate::usesSeq() const
{
    // Names are compared whole, so "{seqn}" does not count here, while "{SEQ:4}" does.
    return hasTokenNamed(parts(), QLatin1String("seq"));
}

bool RenameTemplate::usesSeqn() const
{
    return hasTokenNamed(parts(), QLatin1String("seqn"));
}

QStringList RenameTemplate::unknownTokens() const
{
    const std::shared_ptr<const NameExpansion> expansion = NameExpansion::current();
    QStringList unknown;
    for (const Part &part : parts()) {
        const auto *found = std::get_if<Token>(&part);
        // Built-in names are tested first, so the engine is asked only about the others. While no
        // variable function is installed, each of those others is reported.
        if (found && !known().contains(found->name) && !expansion->variable(found->raw, probe()))
            unknown.append(QLatin1Char('{') + found->raw + QLatin1Char('}'));
    }
    return unknown;
}

const QStringList &RenameTemplate::tokens()
{
    static const QStringList menu = {
        QStringLiteral("{original}"), QStringLiteral("{job}"),  QStringLiteral("{job_}"),
        QStringLiteral("{date}"),     QStringLiteral("{date:yyyyMMdd}"), QStringLiteral("{time}"),
        QStringLiteral("{seq}"),      QStringLiteral("{seq:4}"), QStringLiteral("{camera}"),
        QStringLiteral("{serial}"),
    };
    return menu;
}

const QStringList &RenameTemplate::known()
{
    // Must hold the same names as the tests in Rendering::value. A name handled there but absent
    // here would go to the engine and could be reported as unknown although it renders.
    static const QStringList names = {
        QStringLiteral("original"), QStringLiteral("job"), QStringLiteral("job_"),   QStringLiteral("date"),
        QStringLiteral("time"),     QStringLiteral("seq"), QStringLiteral("camera"), QStringLiteral("serial"),
    };
    return names;
}

QString RenameTemplate::keepSpacesKey()
{
    return QStringLiteral("renameKeepSpaces");
}

const NameExpansion::Facts &RenameTemplate::probe()
{
    // File size, modification time and IPTC values stay at their defaults.
    static const NameExpansion::Facts sample{
        .path = QStringLiteral("/probe/IMG_0001.CR3"),
        .captureDate = QDateTime::currentDateTimeUtc(),
        .make = QStringLiteral("Make"),
        .model = QStringLiteral("Camera"),
        .serial = QStringLiteral("1"),
        .seqn = QStringLiteral("0001"),
        .ingestSeq = QStringLiteral("0001"),
    };
    return sample;
}
