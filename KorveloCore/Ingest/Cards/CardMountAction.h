#pragma once

#include <QString>

#include <optional>

// What happens when a memory card goes in. The raw texts are the values of the setting
// "cardMountAction"; the settings pages show the labels.
enum class CardMountAction {
    ingest,
    contactSheet,
    eachFolder,
    newestFolder,
    nothing,
};

namespace CardMountActions {

inline const QString key = QStringLiteral("cardMountAction");
// Earlier versions' Boolean: only whether the Ingest window opened.
inline const QString olderKey = QStringLiteral("ingestOnCardMount");

QString toString(CardMountAction action);
// None for any text that is not exactly a raw text (case counts).
std::optional<CardMountAction> fromString(const QString &text);
// The label of the pickers "When a card is inserted".
QString label(CardMountAction action);
// Every action, in picker order.
const QList<CardMountAction> &allCases();

// The choice in force, worked out afresh at every read and never written: a readable
// "cardMountAction", else false under "ingestOnCardMount" gives nothing and anything else
// (absent, true, not a Boolean) gives ingest. So a user of an earlier version keeps the
// choice made there until a settings page stores the new key.
CardMountAction stored();

} // namespace CardMountActions
