/*
 * Turns a card's files, plan and copy progress into the texts of its row. counts() moves from
 * "Reading card…" to the files found and then to the amounts copied, as files and progress become
 * available. status() maps the progress state to a kind, a text and a detail, and destination()
 * previews the target folders. The functions keep nothing between calls.
 */
#include "Korvelo/IngestWindow/Wizard/CardRowText.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "Korvelo/Common/Text/SizeText.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Ingest/Cards/IngestCount.h"

#include <numeric>

namespace {

QString grouped(qint64 value)
{
    return GroupedNumber::text(value);
}

// Dereferences source.files unchecked, so it may run only once the card has been read; counts()
// makes sure of that.
QString foundText(const IngestSource &source, const QList<SourcePlan> &plans)
{
    const QList<SourceFile> &files = *source.files;
    // The start value sets the type of the sum: a plain 0 would add up in int, too small for a
    // card beyond 2 GB.
    const qint64 bytes = std::accumulate(files.cbegin(), files.cend(), qint64(0),
                                         [](qint64 sum, const SourceFile &file) { return sum + file.size; });
    QString text = grouped(files.size()) + QStringLiteral(" files, ") + SizeText::bytes(bytes);
    const SourcePlan *plan = CardRowText::planOf(source, plans);
    if (!plan)
        return text;
    // 100 planned copies and 20 files copied earlier end in "100 new, 20 already in this project".
    if (plan->alreadyCopied >= 1)
        return text + QStringLiteral(" · ") + grouped(plan->copies.size()) + QStringLiteral(" new, ")
            + grouped(plan->alreadyCopied) + QStringLiteral(" already in this project");
    return text + QStringLiteral(" · all new");
}

CardRowText::Status make(CardRowText::Status::Kind kind, const QString &text, const QString &detail = {})
{
    CardRowText::Status status;
    status.kind = kind;
    status.text = text;
    status.detail = detail;
    return status;
}

CardRowText::Status backingUp(const SourceProgress &progress)
{
    const QString detail = progress.backupWaiting < 1
        ? QStringLiteral("Backing up ") + grouped(progress.backupDone) + QStringLiteral(" of ")
            + grouped(progress.backupTotal) + QStringLiteral(" · don't format yet")
        : QStringLiteral("Backup drive unplugged · ") + grouped(progress.backupWaiting)
            + QStringLiteral(" waiting · don't format yet");
    return make(CardRowText::Status::Kind::backingUp, QStringLiteral("Copied to this computer"), detail);
}

CardRowText::Status failed(const SourceProgress &progress)
{
    using Kind = CardRowText::Status::Kind;
    // 200 files with 150 copied leave "50 not copied".
    const QString left = grouped(progress.filesTotal - progress.copied) + QStringLiteral(" not copied");
    // The order sets the priority: a card taken out is reported as such even if files failed too,
    // and failures win over a stop.
    if (progress.removed)
        return make(Kind::takenOut, QStringLiteral("Taken out · ") + left);
    if (!progress.stopped || !progress.failures.isEmpty())
        return make(Kind::failed, QString::number(progress.failures.size()) + QStringLiteral(" failed"));
    return make(Kind::stopped, QStringLiteral("Stopped · ") + left);
}

} // namespace

// The result points into plans, so it is valid only while that list lives unchanged. It is null
// when no plan has the card's root.
const SourcePlan *CardRowText::planOf(const IngestSource &source, const QList<SourcePlan> &plans)
{
    const auto found = std::find_if(plans.cbegin(), plans.cend(), [&](const SourcePlan &plan) { return plan.root == source.url; });
    return found == plans.cend() ? nullptr : &*found;
}

QString CardRowText::counts(const IngestSource &source, const QList<SourcePlan> &plans)
{
    if (!source.files)
        return QStringLiteral("Reading card…");
    if (!source.progress)
        return foundText(source, plans);
    const SourceProgress &progress = *source.progress;
    return grouped(progress.copied) + QStringLiteral(" of ") + grouped(progress.filesTotal) + QStringLiteral(" copied · ")
        + SizeText::bytes(progress.bytesDone) + QStringLiteral(" of ") + SizeText::bytes(progress.bytesTotal);
}

CardRowText::Status CardRowText::status(const IngestSource &source)
{
    if (!source.progress)
        return {};
    const SourceProgress &progress = *source.progress;
    switch (progress.state) {
    case SourceProgress::State::waiting:
    case SourceProgress::State::copying: {
        Status bar = make(Status::Kind::bar, {});
        bar.value = progress.bytesDone;
        // At least 1, so a card with no bytes to copy gives a bar of 0 out of 1 rather than an
        // empty range.
        bar.total = std::max<qint64>(progress.bytesTotal, 1);
        return bar;
    }
    case SourceProgress::State::backingUp:
        return backingUp(progress);
    case SourceProgress::State::done:
        // Has to come before the verified texts: with no files to copy, nothing was verified in
        // this run.
        if (progress.filesTotal == 0)
            return make(Status::Kind::nothingNew, QStringLiteral("Nothing new"));
        // Files that stay on the card rule out "safe to format", even though everything copied was
        // verified.
        if (const QStringList staying = progress.stayingOnCard(); !staying.isEmpty())
            return make(Status::Kind::verified, QStringLiteral("Verified · ") + IngestCount::staying(staying).text()
                                                    + QStringLiteral(" left on the card · don't format yet"));
        return make(Status::Kind::verified, QStringLiteral("Verified · safe to format"));
    case SourceProgress::State::failed:
        return failed(progress);
    }
    // The switch has no default, so a compiler can warn when a new state lacks a case.
    return {};
}

std::optional<QString> CardRowText::destination(const IngestSource &source, const QList<SourcePlan> &plans)
{
    const SourcePlan *plan = planOf(source, plans);
    if (!plan || plan->copies.isEmpty())
        return std::nullopt;
    // The first copy stands for the whole card, and at most four path pieces are shown:
    // A/B/C/D/x.jpg gives "→ A › B › C › D".
    const QStringList pieces = plan->copies.first().name.split(u'/', Qt::SkipEmptyParts).mid(0, 4);
    return QStringLiteral("→ ") + pieces.join(QStringLiteral(" › "));
}
