/*
 * Turns progress snapshots into the words shown to the user, keeping no state here, so each answer
 * depends on the arguments alone. Unfinished work is collected source by source, and a source
 * without progress is passed over as having nothing to report. The stack and time texts are worked
 * out from plain counts, bytes and a start time. An empty optional means there is nothing to show,
 * so callers need no test for an empty string.
 */
#include "Korvelo/IngestModel/Sources/RunStatus.h"

#include "Korvelo/Common/Text/GroupedNumber.h"
#include "KorveloCore/Support/DateText.h"

#include <algorithm>
#include <cmath>

namespace {

// Just 1 goes without the ending, so 0 reads as "0 photos".
QString plural(qint64 count)
{
    return count == 1 ? QString() : QStringLiteral("s");
}

} // namespace

QStringList RunStatus::failures(const QList<IngestSource> &sources)
{
    QStringList all;
    for (const IngestSource &source : sources)
        if (source.progress)
            all << source.progress->failures << source.progress->backupFailures;
    return all;
}

namespace {

QList<IngestSource> removed(const QList<IngestSource> &sources)
{
    QList<IngestSource> removed;
    std::copy_if(sources.cbegin(), sources.cend(), std::back_inserter(removed),
                 [](const IngestSource &source) { return source.progress && source.progress->removed; });
    return removed;
}

} // namespace

bool RunStatus::incomplete(const QList<IngestSource> &sources)
{
    // A null progress must be ruled out before its fields are read; a source that has not run yet
    // is therefore not incomplete.
    return std::any_of(sources.cbegin(), sources.cend(), [](const IngestSource &source) {
        const auto &p = source.progress;
        return p && (p->removed || p->stopped || p->backupWaiting > 0 || !p->failures.isEmpty()
                     || !p->backupFailures.isEmpty());
    });
}

std::optional<QString> RunStatus::problemText(const QList<IngestSource> &sources, const QString &backupDrive)
{
    QStringList sentences;
    // Each removed card gets its own sentence because its name tells the user which one to put
    // back.
    for (const IngestSource &card : removed(sources))
        sentences.append(card.name() + QStringLiteral(" was taken out after ") + GroupedNumber::text(card.progress->copied)
                         + QStringLiteral(" of ") + GroupedNumber::text(card.progress->filesTotal)
                         + QStringLiteral(" photos. Put it back in to copy the rest."));
    qint64 stopped = 0;
    qint64 waiting = 0;
    for (const IngestSource &source : sources) {
        if (!source.progress)
            continue;
        // Removed cards already have their own sentence, so counting them here would report the
        // same photos twice. The floor of 0 keeps a card whose copied count exceeds its total from
        // hiding another card's remainder: 40 of 100 and 52 of 50 give 60, not 58.
        if (source.progress->stopped && !source.progress->removed)
            stopped += std::max(0, source.progress->filesTotal - source.progress->copied);
        // Backups are owed whatever became of the card, so removed and stopped sources count here
        // too.
        waiting += source.progress->backupWaiting;
    }
    if (stopped > 0)
        sentences.append(QStringLiteral("Stopped: ") + GroupedNumber::text(stopped) + QStringLiteral(" photo")
                         + plural(stopped) + QStringLiteral(" not copied yet. Ingest again to carry on."));
    if (waiting > 0)
        sentences.append(backupDrive + QStringLiteral(" was unplugged with ") + GroupedNumber::text(waiting)
                         + QStringLiteral(" photo") + plural(waiting)
                         + QStringLiteral(" still to back up. Plug it back in and they'll finish by themselves."));
    // Failures bring their own warning about formatting, so the general one is added just when
    // other sentences exist without them. That leaves one warning at most, at the end.
    const QStringList failed = failures(sources);
    if (!failed.isEmpty())
        sentences.append(QString::number(failed.size()) + QStringLiteral(" file") + plural(failed.size())
                         + QStringLiteral(" failed. Don't format those cards."));
    else if (!sentences.isEmpty())
        sentences.append(QStringLiteral("Don't format the cards yet."));
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(QLatin1Char(' '));
}

std::optional<QString> RunStatus::preparingText(const std::optional<Preparing> &preparing)
{
    if (!preparing)
        return std::nullopt;
    // A total of 0 means nothing was handed over yet. With 40 of 100 the text is "40 of 100
    // ready"; at 100 of 100 it speaks of keeping up rather than of being finished, since the copy
    // may still hand over more.
    const auto [done, total] = *preparing;
    if (total == 0)
        return QStringLiteral("Stacks: waiting for the first photos");
    if (done < total)
        return QStringLiteral("Stacks: ") + GroupedNumber::text(done) + QStringLiteral(" of ") + GroupedNumber::text(total)
            + QStringLiteral(" ready");
    return QStringLiteral("Stacks: ") + GroupedNumber::text(done) + QStringLiteral(" ready, keeping up with the copy");
}

std::optional<QString> RunStatus::timeLeftText(const QList<SourceProgress> &cards, const QDateTime &now)
{
    using State = SourceProgress::State;
    qint64 done = 0;
    qint64 total = 0;
    std::optional<QDateTime> start;
    for (const SourceProgress &card : cards) {
        // Waiting cards add their full size to the total, so the estimate covers the queue and not
        // just the card being copied.
        if (card.state != State::waiting && card.state != State::copying && card.state != State::done)
            continue;
        done += card.bytesDone;
        total += card.bytesTotal;
        // The earliest start is used, so the elapsed time spans the cards together.
        if (card.started && (!start || *card.started < *start))
            start = card.started;
    }
    // Also keeps the percentage below from dividing by zero.
    if (total == 0 || !start)
        return std::nullopt;
    const double elapsed = double(start->msecsTo(now)) / 1000.0;
    // Cut, not rounded: 999 of 1000 bytes shows 99%, and 100% appears once every byte is done.
    const int percent = int(double(done) / double(total) * 100.0);
    // Early rates swing too much to show. This also guards the divisions below: past it, both the
    // elapsed time and the rate are above zero, even if the clock was set back.
    if (elapsed <= 5.0 || done <= 50'000'000)
        return QStringLiteral("Working out the time left… %1%").arg(percent);
    // With 2 GB of 10 GB done in 100 s, the rate is 20 MB/s and 400 s remain, which round up to
    // "About 7 minutes left".
    const double rate = double(done) / elapsed;
    const double remaining = double(total - done) / rate;
    QString left;
    if (remaining < 60)
        left = QStringLiteral("Under a minute left");
    else if (remaining < 3600)
        left = QStringLiteral("About %1 minutes left").arg(qint64(std::ceil(remaining / 60.0)));
    else {
        // Whole minutes are cut here, not rounded up: 5430 s gives 1 h 30 min.
        const qint64 seconds = qint64(remaining);
        left = QString::asprintf("About %lld h %02lld min left", seconds / 3600, (seconds % 3600) / 60);
    }
    const QString doneAround = DateText::hourAndMinute(now.addMSecs(qint64(remaining * 1000.0)));
    return left + QStringLiteral(" (done around ") + doneAround + QStringLiteral(") · ") + QString::number(percent)
        + QStringLiteral("% · ") + QString::number(qint64(rate / 1'000'000.0)) + QStringLiteral(" MB/s");
}
