// Where a hand-in's batch slot goes: a batch the user chose, the batch an interrupted run
// began, or a new one. The summaries of the plan (batches, wedding cards) are made with
// the plan on a worker (BatchSummary); these answer the batch step as the user looks.
#include "Korvelo/IngestModel/IngestModel.h"

std::optional<QString> IngestModel::existingTarget(const QString &key) const
{
    if (const auto chosen = m_batchTarget.constFind(key); chosen != m_batchTarget.cend())
        return chosen->isEmpty() ? std::nullopt : std::optional<QString>(*chosen);
    if (!m_project)
        return std::nullopt;
    const std::optional<QString> unfinished = unfinishedBatch(key);
    if (unfinished && BatchSummary::holds(BatchSummary::roots(*m_project), key, *unfinished))
        return unfinished;
    return std::nullopt;
}

QStringList IngestModel::existingBatches(const QString &key) const
{
    return m_project ? BatchSummary::existing(BatchSummary::roots(*m_project), key) : QStringList();
}

QString IngestModel::unfinishedKey(const QString &key) const
{
    return (m_project ? Project::standardised(m_project->folder) : QString()) + QLatin1Char('|') + key;
}

std::optional<QString> IngestModel::unfinishedBatch(const QString &key) const
{
    const QMap<QString, QString> unfinished = unfinishedBatches();
    const auto found = unfinished.constFind(unfinishedKey(key));
    return found == unfinished.cend() ? std::nullopt : std::optional<QString>(*found);
}
