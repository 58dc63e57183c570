// What the windows count before and during a run: new photos and bytes, files an earlier
// ingest copied, and the time left.
#include "Korvelo/IngestModel/IngestModel.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

int IngestModel::newPhotos() const
{
    int count = 0;
    for (const SourcePlan &plan : m_plans)
        count += int(std::count_if(plan.copies.cbegin(), plan.copies.cend(), [](const PlannedCopy &copy) {
            // Sidecars travel with their photos.
            return QFileInfo(copy.source.url).suffix().toLower() != QLatin1String("xmp");
        }));
    return count;
}

qint64 IngestModel::newBytes() const
{
    qint64 bytes = 0;
    for (const SourcePlan &plan : m_plans)
        bytes += plan.bytes();
    return bytes;
}

int IngestModel::alreadyCopied() const
{
    int count = 0;
    for (const SourcePlan &plan : m_plans)
        count += plan.alreadyCopied;
    return count;
}

std::optional<QString> IngestModel::timeLeftText() const
{
    if (!m_running)
        return std::nullopt;
    QList<SourceProgress> cards;
    for (const IngestSource &source : m_sources)
        if (source.progress)
            cards.append(*source.progress);
    return timeLeftText(cards, QDateTime::currentDateTime());
}

std::optional<QString> IngestModel::timeLeftText(const QList<SourceProgress> &cards, const QDateTime &now)
{
    using State = SourceProgress::State;
    qint64 done = 0;
    qint64 total = 0;
    std::optional<QDateTime> start;
    for (const SourceProgress &card : cards) {
        if (card.state != State::waiting && card.state != State::copying && card.state != State::done)
            continue;
        done += card.bytesDone;
        total += card.bytesTotal;
        if (card.started && (!start || *card.started < *start))
            start = card.started;
    }
    if (total == 0 || !start)
        return std::nullopt;
    const double elapsed = double(start->msecsTo(now)) / 1000.0;
    const int percent = int(double(done) / double(total) * 100.0);
    if (elapsed <= 5.0 || done <= 50'000'000)
        return QStringLiteral("Working out the time left… %1%").arg(percent);
    const double rate = double(done) / elapsed;
    const double remaining = double(total - done) / rate;
    QString left;
    if (remaining < 60)
        left = QStringLiteral("Under a minute left");
    else if (remaining < 3600)
        left = QStringLiteral("About %1 minutes left").arg(qint64(std::ceil(remaining / 60.0)));
    else {
        const qint64 seconds = qint64(remaining);
        left = QString::asprintf("About %lld h %02lld min left", seconds / 3600, (seconds % 3600) / 60);
    }
    const QString doneAround = now.addMSecs(qint64(remaining * 1000.0)).toString(QStringLiteral("HH:mm"));
    return left + QStringLiteral(" (done around ") + doneAround + QStringLiteral(") · ") + QString::number(percent)
        + QStringLiteral("% · ") + QString::number(qint64(rate / 1'000'000.0)) + QStringLiteral(" MB/s");
}
