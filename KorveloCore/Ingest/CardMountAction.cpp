/*
 * Translates card actions to and from their settings texts through one table, and works out which
 * action is in force. stored() lets the older Boolean decide only when the newer key gives no
 * known action.
 */
#include "KorveloCore/Ingest/CardMountAction.h"

#include "Platform/Defaults.h"

#include <array>
#include <utility>

namespace {

// Searched in both directions, so each action and each text may appear only once. An action left
// out would become an empty text in toString().
const std::array<std::pair<CardMountAction, const char *>, 5> texts = {{
    {CardMountAction::ingest, "ingest"},
    {CardMountAction::contactSheet, "contactSheet"},
    {CardMountAction::eachFolder, "eachFolder"},
    {CardMountAction::newestFolder, "newestFolder"},
    {CardMountAction::nothing, "nothing"},
}};

} // namespace

namespace CardMountActions {

QString toString(CardMountAction action)
{
    for (const auto &[each, text] : texts)
        if (each == action)
            return QLatin1String(text);
    return {};
}

std::optional<CardMountAction> fromString(const QString &text)
{
    for (const auto &[action, each] : texts)
        if (text == QLatin1String(each))
            return action;
    return std::nullopt;
}

CardMountAction stored(const Defaults &settings)
{
    // A text such as "Ingest" fails the exact match and falls through to the Boolean, just like a
    // missing one.
    if (const std::optional<QString> text = settings.stringValue(QStringLiteral("cardMountAction")))
        if (const std::optional<CardMountAction> action = fromString(*text))
            return *action;
    const bool ingestOlder = settings.boolValue(QStringLiteral("ingestOnCardMount")).value_or(true);
    return ingestOlder ? CardMountAction::ingest : CardMountAction::nothing;
}

} // namespace CardMountActions
