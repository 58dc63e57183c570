/*
 * Replaces the installed NameExpansion with a small set of fixed answers for the lifetime of one
 * object, so tests of name expansion don't depend on the real engine. The constructor takes hold
 * of the current expansion before it installs its own callbacks, and the destructor installs the
 * saved one again. Because that state is shared by the whole program, nested instances have to end
 * in reverse order of creation.
 */
#pragma once

#include "KorveloCore/Support/DateText.h"
#include "KorveloCore/Ingest/Settings/NameExpansion.h"

#include <QHash>
#include <QStringList>

// Stands in for the template-variable engine and the code-replacement table while it is
// alive: a handful of variables, aliases, date parts, IPTC fields and one code ("#gb#").
class FakeNameExpansion
{
public:
    FakeNameExpansion()
        : m_previous(NameExpansion::current())
    {
        NameExpansion fake;
        fake.canonical = [](const QString &alias) -> std::optional<QString> {
            static const QHash<QString, QString> aliases = {
                {"iseq", "ingestseq"}, {"job", "jobname"}, {"hl", "headline"}};
            if (aliases.contains(alias))
                return aliases.value(alias);
            return std::nullopt;
        };
        fake.iptcDate = [](const QString &name, const QDateTime &date) -> std::optional<QString> {
            if (name == QLatin1String("iptcdate"))
                return DateText::format(date, QStringLiteral("yyyyMMdd"), "en_US_POSIX");
            return std::nullopt;
        };
        fake.dateParts = [](const QString &name, const QDateTime &date) -> std::optional<QString> {
            if (name == QLatin1String("year4"))
                return DateText::format(date, QStringLiteral("yyyy"), "en_US_POSIX");
            return std::nullopt;
        };
        fake.iptcField = [](const QString &name) -> std::optional<QString> {
            // The answer is the name with a capital first letter, so "headline" gives "Headline",
            // the same spelling the variable callback uses as its key into facts.iptc.
            if (name == QLatin1String("headline") || name == QLatin1String("city"))
                return name.left(1).toUpper() + name.mid(1);
            return std::nullopt;
        };
        fake.codes = [](const QString &text) { return QString(text).replace(QLatin1String("#gb#"), QLatin1String("Gala Ball")); };
        fake.variable = [](const QString &raw, const NameExpansion::Facts &facts) -> std::optional<QString> {
            const qsizetype bar = raw.indexOf(QLatin1Char('|'));
            const std::optional<QString> fallback = bar < 0 ? std::nullopt : std::optional<QString>(raw.mid(bar + 1));
            // With no bar the index is -1, and left(-1) returns the whole text. "Model:3|none"
            // gives the name "model" and the fallback "none".
            const QString name = raw.left(bar).section(QLatin1Char(':'), 0, 0).toLower();
            std::optional<QString> value;
            if (name == QLatin1String("model"))
                value = facts.model;
            else if (name == QLatin1String("make"))
                value = facts.make;
            else if (name == QLatin1String("filesize"))
                value = QString::number(facts.fileSize);
            else if (name == QLatin1String("seqn"))
                value = facts.seqn.value_or(QString());
            else if (name == QLatin1String("ingestseq"))
                value = facts.ingestSeq;
            else if (name == QLatin1String("headline"))
                value = facts.iptc.value(QStringLiteral("Headline"));
            else if (name == QLatin1String("path"))
                value = facts.path;
            if (!value)
                return fallback;
            // An empty value gives way to the fallback. Without one it is returned as an empty
            // text, which still tells a known variable from an unknown one (nullopt).
            return value->isEmpty() && fallback ? fallback : value;
        };
        NameExpansion::install(fake);
    }

    ~FakeNameExpansion() { NameExpansion::install(*m_previous); }

    // A copy would install the saved expansion a second time, possibly while another fake is still
    // in use.
    FakeNameExpansion(const FakeNameExpansion &) = delete;
    FakeNameExpansion &operator=(const FakeNameExpansion &) = delete;

private:
    std::shared_ptr<const NameExpansion> m_previous;
};
