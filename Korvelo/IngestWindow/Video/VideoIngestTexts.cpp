/*
 * Words the state of the video ingest as sentences, reading the model and its cards without
 * changing them. The small helpers here do the plurals, sizes and lengths, and the public
 * functions join them, so clockText() words a roll's length through length(). status() chooses one
 * line for the whole window by testing the model's states in a fixed order.
 */
#include "Korvelo/IngestWindow/Video/VideoIngestTexts.h"

#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "KorveloCore/Ingest/Clocks/ClockSync.h"

#include <cmath>

namespace VideoIngestTexts {

namespace {

QString counted(qint64 count, const QString &noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

// The size is summed over card.video, whereas the number printed beside it comes from
// card.clips().
qint64 videoBytes(const VideoIngestModel::Card &card)
{
    qint64 bytes = 0;
    for (const SourceFile &file : card.video)
        bytes += file.size;
    return bytes;
}

const QString dot = QString::fromUtf8(" \u00b7 ");

} // namespace

QString length(double seconds)
{
    // llround() has no meaningful result for NaN or infinity, so these are caught first.
    if (!std::isfinite(seconds))
        return QStringLiteral("length unknown");
    // Rounding comes before the choice of form, so that 3599.6 s becomes 3600 and reads "1 h 0
    // min", not "59 min 60 s". 843.4 s becomes 843 and reads "14 min 3 s".
    const qint64 s = std::llround(seconds); // halves away from zero
    if (s < 3600)
        return QStringLiteral("%1 min %2 s").arg(s / 60).arg(s % 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s / 60) % 60);
}

QString clockText(const VideoReports::Roll &roll)
{
    const QString opening = roll.roll + QStringLiteral(": ") + counted(roll.clips, QStringLiteral("clip"))
                          + QStringLiteral(", ") + length(roll.seconds);
    // With no clock reading there is no offset or drift to report, and the sentence ends here.
    if (!roll.clock)
        return opening + QStringLiteral(". Camera Clock not filmed: times are the camera's own.");
    QString text = opening + QStringLiteral(". Clock ") + ClockSync::describe(roll.clock->offset);
    // The sign is spoken by the verb and the number is printed without it: -0.5 reads "gains 0.5 s
    // an hour", and 0.5 reads "falls behind 0.5 s an hour".
    if (const auto drift = roll.clock->driftPerHour)
        text += QString::asprintf(", %s %.1f s an hour", *drift < 0 ? "gains" : "falls behind", std::abs(*drift));
    return text + QStringLiteral(": every clip put right.");
}

QString cardSummary(const VideoIngestModel::Card &card)
{
    QString text = counted(card.clips().size(), QStringLiteral("clip")) + dot + SizeText::bytes(videoBytes(card));
    if (const auto camera = card.camera())
        text += dot + (camera->camera.isEmpty() ? QStringLiteral("camera unknown") : camera->camera);
    return text;
}

QString plainOwner(const SourceFile &camera)
{
    // A slash in the name would split it into two folder levels, so it becomes a dash, as a colon
    // does: "A/B:C" gives "A-B-C".
    return IngestNames::owner(camera).replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-')).trimmed();
}

QString rollLine(const QString &folder)
{
    // Empty parts are dropped, so a doubled or trailing slash leaves no bare arrow: "Video//A001/"
    // shows as Video and A001 only.
    return QString::fromUtf8("\u2192 ") + folder.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QString::fromUtf8(" \u203a "));
}

std::optional<QString> status(const VideoIngestModel &model)
{
    // The first state that holds wins. Work under way hides everything else, and a failed start is
    // told before a finished run or a problem with the settings.
    if (model.running())
        return QString::fromUtf8("Copying and checking\u2026");
    if (model.writingReports())
        return QString::fromUtf8("Writing the reports and reading the Camera Clock\u2026");
    if (model.startFailure())
        return model.startFailure();
    if (model.finished())
        return model.timelines().isEmpty()
                 ? QStringLiteral("Done.")
                 : QStringLiteral("Done. Each day's sync timeline opens in Final Cut or DaVinci Resolve.");
    if (const auto problem = model.problem())
        return problem;
    qint64 cards = 0;
    qint64 clips = 0;
    qint64 bytes = 0;
    for (const VideoIngestModel::Card &card : model.cards()) {
        // Cards that are unticked or hold no clips are left out of all three totals.
        if (!card.selected || card.clips().isEmpty())
            continue;
        ++cards;
        clips += card.clips().size();
        bytes += videoBytes(card);
    }
    return QStringLiteral("Copying ") + counted(cards, QStringLiteral("card")) + QStringLiteral(", ")
         + QString::number(clips) + QStringLiteral(" clips, ") + SizeText::bytes(bytes) + QLatin1Char('.');
}

} // namespace VideoIngestTexts
