// What the wizard's steps show of the plan. A run's plan stays on screen while it copies
// and after it, so the user sees where the photos went, until a fresh plan has something
// new to copy or the window is reset.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/IngestRunner.h"

namespace {

const IngestRunner::ShownRun *savedRun(const IngestModel &model)
{
    const auto &run = model.runner().shownRun();
    return run && (model.isRunning() || model.newFiles() == 0) ? &*run : nullptr;
}

} // namespace

const IngestModel::Batches &IngestModel::shownBatches() const
{
    const IngestRunner::ShownRun *run = savedRun(*this);
    return run ? run->batches : m_batches;
}

const IngestModel::WeddingCards &IngestModel::shownWeddingCards() const
{
    const IngestRunner::ShownRun *run = savedRun(*this);
    return run ? run->weddingCards : m_weddingCards;
}

const FolderTree &IngestModel::shownTree() const
{
    const IngestRunner::ShownRun *run = savedRun(*this);
    return run ? run->tree : m_tree;
}

int IngestModel::shownNewFiles() const
{
    const IngestRunner::ShownRun *run = savedRun(*this);
    return run ? run->newFiles : newFiles();
}
