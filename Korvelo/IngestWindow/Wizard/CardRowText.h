#pragma once

#include "Korvelo/IngestModel/Sources/IngestSource.h"
#include "KorveloCore/Ingest/Settings/SourcePlan.h"

#include <QList>
#include <QString>

#include <optional>

// What a card tile of the ingest wizard says, worked out from the source and the plans
// alone, so every state of a card can be checked without a window.
namespace CardRowText {

// What stands at the trailing end of a tile's top line.
struct Status
{
    enum class Kind {
        none,       // the run has not reached the card
        bar,        // waiting or copying: a progress bar of `value` out of `total`
        backingUp,  // `text` with a check mark, `detail` in orange under it
        nothingNew, // `text` dimmed
        verified,   // `text` in green; the Eject button or "Ejected" under it
        takenOut,   // `text` in orange
        failed,     // `text` in red
        stopped,    // `text` in orange
    };
    Kind kind = Kind::none;
    QString text;
    QString detail;
    qint64 value = 0;
    qint64 total = 1;
    friend bool operator==(const Status &, const Status &) = default;
};

// The line under the card's name: "Reading card…", what was found and how much is new,
// or how far the copy has come.
QString counts(const IngestSource &source, const QList<SourcePlan> &plans);
Status status(const IngestSource &source);
// "→ " and up to four folders of the card's first planned copy; none without a copy.
std::optional<QString> destination(const IngestSource &source, const QList<SourcePlan> &plans);
// The card's own plan, when the planner made one.
const SourcePlan *planOf(const IngestSource &source, const QList<SourcePlan> &plans);

} // namespace CardRowText
