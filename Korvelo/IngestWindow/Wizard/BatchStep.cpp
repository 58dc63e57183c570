/*
 * Keeps one BatchBlock per batch the model shows, in the same order. The model's signals connected
 * in the constructor all lead to refresh(), which reuses blocks by key, creates missing ones and
 * deletes the rest. A hint takes their place while there are no batches.
 */
#include "Korvelo/IngestWindow/Wizard/BatchStep.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestWindow/Wizard/BatchBlock.h"
#include "Korvelo/IngestWindow/Shared/IngestTones.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QString hint(const IngestModel &model)
{
    const bool photographerFirst = model.project() && model.project()->photographerFirst == true;
    return photographerFirst
        ? QStringLiteral("Each photographer's hand-in becomes their own numbered batch. Insert the cards.")
        : QStringLiteral("Each hand-in becomes a numbered batch, with every photographer's cards inside. "
                         "Insert the cards.");
}

} // namespace

BatchStep::BatchStep(IngestModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setAccessibleName(QStringLiteral("This batch"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_hint = new QLabel;
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(IngestTones::style(IngestTones::Tone::secondary));
    layout->addWidget(m_hint);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    layout->addLayout(m_list);

    // One loop can connect them all because these signals share one signature; a signal with other
    // parameters needs its own connect().
    for (auto changed : {&IngestModel::batchesChanged, &IngestModel::plansChanged, &IngestModel::runningChanged,
                         &IngestModel::finishedChanged, &IngestModel::projectChanged, &IngestModel::batchTargetChanged,
                         &IngestModel::batchNotesChanged})
        connect(&m_model, changed, this, &BatchStep::refresh);
    refresh();
}

// Blocks are kept while their key stays, so a note being typed keeps its field and cursor
// through the replans the typing causes.
void BatchStep::refresh()
{
    // Only visibility depends on the wedding setting; the blocks below are updated either way.
    setVisible(!m_model.forWedding());
    const auto &batches = m_model.shownBatches();
    // Blocks not claimed through blockFor() stay in this list and are deleted at the end. Blocks
    // A, B, C with batches C, A, D become C, A and a new D, and B goes.
    QList<BatchBlock *> old = m_blocks;
    m_blocks.clear();
    for (const auto &batch : batches) {
        BatchBlock *block = blockFor(batch.key, old);
        m_list->removeWidget(block); // then added again at the end: the plan's order
        m_list->addWidget(block);
        block->showBatch(batch);
        m_blocks.append(block);
    }
    qDeleteAll(old);
    m_hint->setText(hint(m_model));
    m_hint->setVisible(batches.isEmpty());
}

BatchBlock *BatchStep::blockFor(const QString &key, QList<BatchBlock *> &old)
{
    for (qsizetype i = 0; i < old.size(); ++i)
        if (old[i]->key() == key)
            return old.takeAt(i);
    return new BatchBlock(m_model, key, this);
}
