#pragma once

#include <QString>

#include <optional>

class Defaults;

// What inserting a camera card does: open the ingest window, open the card's photos as
// contact sheets in one of three ways, or nothing. The stored texts are the settings'
// values of "cardMountAction".
enum class CardMountAction { ingest, contactSheet, eachFolder, newestFolder, nothing };

namespace CardMountActions {

QString toString(CardMountAction action);
// The action whose text is exactly `text` (case counts); none for any other text.
std::optional<CardMountAction> fromString(const QString &text);
// The choice in force, worked out at every read and never written: "cardMountAction"
// when it holds one of the texts; otherwise the earlier Boolean "ingestOnCardMount",
// false giving nothing and true, absent or any other kind of value giving ingest.
CardMountAction stored(const Defaults &settings);

} // namespace CardMountActions
