/*
 * Keeps two tables over the same actions, one for the texts in the settings and one for the labels
 * people read. stored() reads the shared settings afresh, trying the newer key before the older
 * Boolean.
 */
#include "KorveloCore/Ingest/Cards/CardMountAction.h"

#include "KorveloCore/Support/RawValues.h"
#include "Platform/Settings/Defaults.h"

#include <QList>

namespace CardMountActions {

namespace {

// These texts are what settings hold: changing one makes choices already stored under it
// unreadable, and stored() then falls back to the older key. The order here is also the one
// allCases() takes over.
constexpr RawValues<CardMountAction, 5> rawValues({{
    {CardMountAction::ingest, u"ingest"},
    {CardMountAction::contactSheet, u"contactSheet"},
    {CardMountAction::eachFolder, u"eachFolder"},
    {CardMountAction::newestFolder, u"newestFolder"},
    {CardMountAction::nothing, u"nothing"},
}});

// For display only and never parsed here, so rewording a label leaves stored choices readable.
constexpr RawValues<CardMountAction, 5> labels({{
    {CardMountAction::ingest, u"Open Ingest"},
    {CardMountAction::contactSheet, u"Open its contact sheet"},
    {CardMountAction::eachFolder, u"Open each of its folders in its own tab"},
    {CardMountAction::newestFolder, u"Open its newest folder"},
    {CardMountAction::nothing, u"Do nothing"},
}});

} // namespace

QString toString(CardMountAction action)
{
    return rawValues.toString(action);
}

std::optional<CardMountAction> fromString(const QString &text)
{
    return rawValues.fromString(text);
}

QString label(CardMountAction action)
{
    return labels.toString(action);
}

// The list is built once, on the first call, and the reference stays valid from then on.
const QList<CardMountAction> &allCases()
{
    static const QList<CardMountAction> cases = [] {
        const auto all = rawValues.all();
        return QList<CardMountAction>(all.begin(), all.end());
    }();
    return cases;
}

CardMountAction stored()
{
    const Defaults &settings = Defaults::standard();
    if (const std::optional<QString> text = settings.stringValue(key)) {
        if (const std::optional<CardMountAction> action = fromString(*text))
            return *action;
    }
    // An empty optional does not equal false, so only a stored false gives `nothing`.
    return settings.boolValue(olderKey) == false ? CardMountAction::nothing : CardMountAction::ingest;
}

} // namespace CardMountActions
