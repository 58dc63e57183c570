/*
 * Tells from names alone which IPTC data a text or variable relies on; both questions first bring
 * the name to its lower-case, alias-free form, the form the tables use as keys.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

// Questions about variable names that callers ask before expanding anything.

namespace Variables {

namespace {

QString canonicalName(const QString &name)
{
    const QString lower = name.toLower();
    return aliases().value(lower, lower);
}

bool needsIPTC(const QString &name)
{
    return iptcVariables().contains(name) || name.startsWith(QLatin1String("suppcat"))
        || name == QLatin1String("label") || iptcDateParts().contains(name) || name == QLatin1String("iptctime");
}

} // namespace

bool usesIPTC(const QString &text)
{
    for (qsizetype open = text.indexOf(QLatin1Char('{')); open >= 0; open = text.indexOf(QLatin1Char('{'), open + 1)) {
        qsizetype end = open + 1;
        // The name ends at the first character that is no letter or digit, so "{Capt:0,40}" is
        // judged as "capt", then "caption". No closing brace is needed for a yes.
        while (end < text.size() && text.at(end).isLetterOrNumber())
            ++end;
        if (needsIPTC(canonicalName(text.mid(open + 1, end - open - 1))))
            return true;
    }
    return false;
}

std::optional<QString> iptcField(const QString &name)
{
    const auto field = iptcVariables().constFind(canonicalName(name));
    if (field == iptcVariables().constEnd())
        return std::nullopt;
    return *field;
}

} // namespace Variables
