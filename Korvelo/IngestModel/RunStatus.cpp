// What the windows say is not finished, read afresh from the cards' progress each time:
// failed files, cards taken out or stopped, backups waiting for their drive, and the
// stack preparation's progress.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/Common/GroupedNumber.h"
#include "Platform/Volumes.h"

#include <algorithm>

namespace {

// The ending for a counted noun: "1 photo", but "0 photos" and "2 photos".
QString plural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

// Like the other member forms here, hands the model's own state to a static form, which works on
// any list it is given.
QStringList IngestModel::failures() const
{
    return failures(m_sources);
}

// Lists each source's copy failures before its backup failures, in source order. Sources without
// progress have nothing to report and are skipped.
QStringList IngestModel::failures(const Sources &sources)
{
    QStringList all;
    for (const IngestSource &source : sources)
        if (source.progress)
            all << source.progress->failures << source.progress->backupFailures;
    return all;
}

namespace {

// Picks only sources that have progress, which lets problemText() read `card.progress` without
// checking it again.
IngestModel::Sources removed(const IngestModel::Sources &sources)
{
    IngestModel::Sources removed;
    std::copy_if(sources.cbegin(), sources.cend(), std::back_inserter(removed),
                 [](const IngestSource &source) { return source.progress && source.progress->removed; });
    return removed;
}

} // namespace

QList<IngestSource> IngestModel::removedCards() const
{
    return removed(m_sources);
}

bool IngestModel::incomplete() const
{
    return incomplete(m_sources);
}

// One unfinished source is enough. This is slightly wider than problemText(): a card stopped with
// 40 of 40 files copied is incomplete here, yet adds no sentence there.
bool IngestModel::incomplete(const Sources &sources)
{
    return std::any_of(sources.cbegin(), sources.cend(), [](const IngestSource &source) {
        const auto &p = source.progress;
        return p && (p->removed || p->stopped || p->backupWaiting > 0 || !p->failures.isEmpty()
                     || !p->backupFailures.isEmpty());
    });
}

std::optional<QString> IngestModel::problemText() const
{
    return problemText(m_sources, backupDriveName());
}

// Builds the text in a fixed order: a sentence for each removed card, then one total each for
// stopped copies, waiting backups and failures, then the advice on formatting. Gives nothing when
// no sentence applies.
std::optional<QString> IngestModel::problemText(const Sources &sources, const QString &backupDrive)
{
    QStringList sentences;
    for (const IngestSource &card : removed(sources))
        sentences.append(card.name() + QStringLiteral(" was taken out after ") + GroupedNumber::text(card.progress->copied)
                         + QStringLiteral(" of ") + GroupedNumber::text(card.progress->filesTotal)
                         + QStringLiteral(" photos. Put it back in to copy the rest."));
    qint64 stopped = 0;
    qint64 waiting = 0;
    for (const IngestSource &source : sources) {
        if (!source.progress)
            continue;
        // A removed card already has its own sentence, so its files are not counted again as
        // stopped. The floor at zero keeps one card from lowering another's share: 60 of 100 and
        // 12 of 10 copied give 40 + 0, not 38.
        if (source.progress->stopped && !source.progress->removed)
            stopped += std::max(0, source.progress->filesTotal - source.progress->copied);
        // Unlike the stopped count, this includes removed cards, since their copied files can
        // still be waiting for the backup drive.
        waiting += source.progress->backupWaiting;
    }
    if (stopped > 0)
        sentences.append(QStringLiteral("Stopped: ") + GroupedNumber::text(stopped) + QStringLiteral(" photo")
                         + plural(stopped) + QStringLiteral(" not copied yet. Ingest again to carry on."));
    if (waiting > 0)
        sentences.append(backupDrive + QStringLiteral(" was unplugged with ") + GroupedNumber::text(waiting)
                         + QStringLiteral(" photo") + plural(waiting)
                         + QStringLiteral(" still to back up. Plug it back in and they'll finish by themselves."));
    const QStringList failed = failures(sources);
    // The advice not to format is given once: the failure sentence carries its own, and the
    // general one is added only when something else is unfinished.
    if (!failed.isEmpty())
        sentences.append(QString::number(failed.size()) + QStringLiteral(" file") + plural(failed.size())
                         + QStringLiteral(" failed. Don't format those cards."));
    else if (!sentences.isEmpty())
        sentences.append(QStringLiteral("Don't format the cards yet."));
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(QLatin1Char(' '));
}

// The drive that holds the backup folder, or the one remembered for it while unplugged,
// by its name; the system disk, or no backup folder, is "The backup drive".
QString IngestModel::backupDriveName() const
{
    // A project's backup path takes the place of the one in the options, even when the project has
    // none. Project mode must mean that `m_project` is set, as it is read unchecked.
    const QString folder = projectMode() ? m_project->backupPath.value_or(QString()) : m_options.backup();
    const QString fallback = QStringLiteral("The backup drive");
    if (folder.isEmpty())
        return fallback;
    const Drive drive = Volumes::shared().drive(folder);
    if (drive.mountPoint.isEmpty() || drive.mountPoint == QLatin1String("/"))
        return fallback;
    return drive.name();
}

std::optional<QString> IngestModel::preparingText() const
{
    return preparingText(m_preparing);
}

// Shows one of three stages, or nothing without a preparation: no photos known yet, "Stacks: 3 of
// 12 ready" while behind, and "Stacks: 12 ready, keeping up with the copy" once level.
std::optional<QString> IngestModel::preparingText(const std::optional<Preparing> &preparing)
{
    if (!preparing)
        return std::nullopt;
    const auto [done, total] = *preparing;
    if (total == 0)
        return QStringLiteral("Stacks: waiting for the first photos");
    // A full count is not called finished, because the total can still grow while the copy runs.
    if (done < total)
        return QStringLiteral("Stacks: ") + GroupedNumber::text(done) + QStringLiteral(" of ") + GroupedNumber::text(total)
            + QStringLiteral(" ready");
    return QStringLiteral("Stacks: ") + GroupedNumber::text(done) + QStringLiteral(" ready, keeping up with the copy");
}
