/*
 * Picks the line by testing cases in a fixed order and returning at the first that fits: a running
 * copy, Live Ingest's status, clips left by a finished run, no source chosen, nothing new, and
 * last what would be copied and where to. It keeps nothing between calls, so the line is only as
 * fresh as the latest call.
 */
#include "Korvelo/IngestWindow/FolderIngest/PMSummary.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestModel/LiveIngest.h"
#include "Korvelo/IngestWindow/Shared/FooterText.h"
#include "KorveloCore/Ingest/Cards/VolumeNames.h"

namespace {

// A source still being read has no file list and does not count yet. In project mode the kind is
// ignored; otherwise a ticked folder does not count while cards are shown.
bool someSourceChosen(const IngestModel &model)
{
    const bool cards = model.pmSourceKind() == IngestModel::SourceKind::cards;
    for (const IngestSource &source : model.sources())
        if (source.selected && source.files && (model.projectMode() || source.isVolume == cards))
            return true;
    return false;
}

// The backup is named only when the second destination is switched on and its path is set.
QString destinations(const IngestModel &model)
{
    QString text = model.options().primary().isEmpty() ? QStringLiteral("(no destination)")
                                             : VolumeNames::shared().name(model.options().primary());
    if (model.options().pmSecondary() && !model.options().backup().isEmpty())
        text += QStringLiteral(" and ") + VolumeNames::shared().name(model.options().backup());
    return text;
}

// What the run left on its cards for the video ingest, card by card.
QString clipsLeft(const IngestModel &model)
{
    QStringList lines;
    for (const IngestSource &source : model.sources())
        if (source.progress && !source.progress->clipsLeft.isEmpty())
            lines.append(FooterText::clipsLeftText({source.name(), source.progress->clipsLeft}));
    return lines.join(u' ');
}

} // namespace

QString PMSummary::text(const IngestModel &model)
{
    if (model.isRunning()) {
        QStringList parts;
        // Either text may be absent; the separator appears only between two, and with neither the
        // line is empty.
        for (const std::optional<QString> &part : {model.runner().timeLeftText(), model.runner().preparingText()})
            if (part)
                parts << *part;
        return parts.join(QStringLiteral(" \u00B7 "));
    }
    if (model.live().status())
        return *model.live().status();
    // Clips from sources' progress are reported only once the run has finished, and they go before
    // the hints about what to do next.
    if (const QString clips = clipsLeft(model); model.isFinished() && !clips.isEmpty())
        return clips;
    if (!someSourceChosen(model))
        return model.pmSourceKind() == IngestModel::SourceKind::folders ? QStringLiteral("Add a folder or a drive")
                                                                       : QStringLiteral("Insert a card");
    if (model.newFiles() < 1)
        return QStringLiteral("Nothing new to copy");
    // Outside incremental ingest the adjective is empty, so the photos are not called new.
    const QString adjective = model.options().incremental() ? QStringLiteral("new") : QString();
    return model.newPhotos().text(adjective) + QStringLiteral(" \u00B7 ") + SizeText::bytes(model.newBytes())
           + QStringLiteral(" \u2192 ") + destinations(model);
}
