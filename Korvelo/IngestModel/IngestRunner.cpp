/*
 * Connects a run to its ingest model: the model's startNow() signal starts it, and a timer polls
 * the stack preparation every half second once it is running. The status texts are worked out
 * afresh at each call from the model's sources, or from the preparation last polled, and RunStatus
 * words them. The name of the backup drive is looked up here, since it depends on the mode.
 */
#include "Korvelo/IngestModel/IngestRunner.h"

#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Platform/Drives/Volumes.h"

IngestRunner::IngestRunner(IngestModel &model)
    : m_model(model)
{
    connect(&m_model, &IngestModel::startNow, this, &IngestRunner::start);
    m_prepTimer.setInterval(500);
    connect(&m_prepTimer, &QTimer::timeout, this, &IngestRunner::followPreparation);
}

void IngestRunner::followPreparation()
{
    // Stays empty without a preparer, so a tick after the preparer is gone clears the progress
    // shown.
    std::optional<Preparing> progress;
    if (m_preparer) {
        const auto [done, total] = m_preparer->progress();
        progress = Preparing{done, total};
    }
    ChangeSignal::assign(*this, m_preparing, progress, &IngestRunner::preparingChanged);
}

std::optional<QString> IngestRunner::timeLeftText() const
{
    if (!m_model.isRunning())
        return std::nullopt;
    // Sources without progress are left out of the estimate.
    QList<SourceProgress> cards;
    for (const IngestSource &source : m_model.sources())
        if (source.progress)
            cards.append(*source.progress);
    return RunStatus::timeLeftText(cards, QDateTime::currentDateTime());
}

bool IngestRunner::incomplete() const
{
    return RunStatus::incomplete(m_model.sources());
}

std::optional<QString> IngestRunner::problemText() const
{
    return RunStatus::problemText(m_model.sources(), backupDriveName());
}

std::optional<QString> IngestRunner::preparingText() const
{
    return RunStatus::preparingText(m_preparing);
}

// The drive that holds the backup folder, or the one remembered for it while unplugged,
// by its name; the system disk, or no backup folder, is "The backup drive".
QString IngestRunner::backupDriveName() const
{
    // In project mode only the project's own backup path counts; the backup folder in the options
    // does not stand in for a missing one.
    const QString folder =
        m_model.projectMode() ? m_model.project()->backupPath.value_or(QString()) : m_model.options().backup();
    const QString fallback = QStringLiteral("The backup drive");
    if (folder.isEmpty())
        return fallback;
    const Drive drive = Volumes::shared().drive(folder);
    if (drive.mountPoint.isEmpty() || drive.mountPoint == QLatin1String("/"))
        return fallback;
    return drive.name();
}
