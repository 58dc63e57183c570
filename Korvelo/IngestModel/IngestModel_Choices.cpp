// The choices of one ingest, which are not saved, how the model follows a change of the
// saved options, and the reset between two ingests.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "Korvelo/IngestModel/IngestRunner.h"
#include "Korvelo/IngestModel/LiveIngest.h"

#include <algorithm>

// Turns a saved option's change into the least work it needs: a new plan, a fresh reading of
// cards, a clock search, or nothing.
void IngestModel::followOptions(IngestOptions::Follow follow)
{
    using Follow = IngestOptions::Follow;
    switch (follow) {
    case Follow::replan:
        replan();
        break;
    case Follow::replanSoon:
        replanSoon();
        break;
    case Follow::nothing:
        break;
    case Follow::rereadSources: {
        // Cards read under the other lock filter are read again before the plan uses them.
        const LockFilter applies = lockFilterNow();
        // Loops over a copy, so a rescan that changes m_sources cannot upset the iteration.
        // Sources not yet read, or with progress under way, are left alone.
        for (const IngestSource &source : Sources(m_sources))
            if (source.files && !source.progress && source.readFor != applies)
                rescan(source);
        replan();
        break;
    }
    case Follow::liveSwitched:
        // Switching on starts nothing now: watching begins when the window's next ingest ends.
        if (!m_options.liveIngest())
            m_live->stop();
        break;
    case Follow::restartClocks:
        m_clocks->restart();
        break;
    }
}

// Also feeds liveForcesIncremental in currentOptions and is checked by startLive, so planning and
// watching agree on when Live Ingest applies.
bool IngestModel::liveAvailable() const
{
    return !projectMode() && m_pmSourceKind == SourceKind::folders;
}

// ---- Choices of this ingest, not saved ----------------------------------------------

void IngestModel::setJob(const QString &value)
{
    // Replans even when the value is unchanged, as do most setters here; only setLeftOutFolders
    // makes it depend on a change.
    ChangeSignal::assign(*this, m_job, value, &IngestModel::jobChanged);
    replan();
}

void IngestModel::setClassic(bool value)
{
    ChangeSignal::assign(*this, m_classic, value, &IngestModel::classicChanged);
    replan();
}

void IngestModel::setCopyAll(bool value)
{
    ChangeSignal::assign(*this, m_copyAll, value, &IngestModel::copyAllChanged);
    replan();
}

void IngestModel::setPmSourceKind(SourceKind value)
{
    ChangeSignal::assign(*this, m_pmSourceKind, value, &IngestModel::pmSourceKindChanged);
    replan();
}

void IngestModel::setOffDateChoices(const OffDateChoices &value)
{
    ChangeSignal::assign(*this, m_offDateChoices, value, &IngestModel::offDateChoicesChanged);
    replan();
}

void IngestModel::setBatchNotes(const TextMap &value)
{
    ChangeSignal::assign(*this, m_batchNotes, value, &IngestModel::batchNotesChanged);
    replanSoon();
}

void IngestModel::setBatchTarget(const TextMap &value)
{
    // An empty value for a key means a new batch: existingTarget then returns nothing without
    // looking at the unfinished one. A key that is absent still falls back to the unfinished
    // batch.
    ChangeSignal::assign(*this, m_batchTarget, value, &IngestModel::batchTargetChanged);
    replan();
}

void IngestModel::setLeftOutFolders(const QSet<QString> &value)
{
    if (ChangeSignal::assign(*this, m_leftOutFolders, value, &IngestModel::leftOutFoldersChanged))
        replan();
}

// ---- Between two ingests ------------------------------------------------------------

void IngestModel::reset()
{
    // A live round also comes through here from liveSettled, and startLiveRoundWhenRead refuses to
    // start while m_finished is set, so it has to be cleared.
    ChangeSignal::assign(*this, m_finished, false, &IngestModel::finishedChanged);
    ChangeSignal::assign(*this, m_logURL, QString(), &IngestModel::logURLChanged);
    setCopyAll(false);
    m_runner->forgetShownRun();
    // Must be found out before m_sources is cleared, since sources limited to chosen files are not
    // kept.
    const bool hadChosenFiles = std::any_of(m_sources.cbegin(), m_sources.cend(), [](const auto &s) { return s.only; });
    Sources kept;
    for (const IngestSource &source : m_sources)
        if (!source.ejected && !source.only)
            kept.append(source);
    // Emptied before the choices below are cleared, so the replans their setters ask for do not
    // see the old sources.
    m_sources.clear();
    emit sourcesChanged();
    if (hadChosenFiles && !projectMode())
        setPmSourceKind(SourceKind::cards);
    setBatchNotes({});
    setOffDateChoices({});
    setLeftOutFolders({});
    setBatchTarget({});
    // Added anew from address and kind alone; the file lists of the last ingest are not handed
    // over.
    for (const IngestSource &source : kept)
        addSource(source.url, source.isVolume, std::nullopt);
    refreshVolumes();
    replan();
}

void IngestModel::setRunState(bool running, bool finished)
{
    // Running changes before finished, so a slot called directly by runningChanged still reads the
    // previous m_finished.
    ChangeSignal::assign(*this, m_running, running, &IngestModel::runningChanged);
    ChangeSignal::assign(*this, m_finished, finished, &IngestModel::finishedChanged);
}

void IngestModel::setLogURL(const QString &url)
{
    ChangeSignal::assign(*this, m_logURL, url, &IngestModel::logURLChanged);
}
