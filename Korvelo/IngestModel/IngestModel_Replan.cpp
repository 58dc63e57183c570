// Replanning: every change of the window gets a fresh plan. The model's state is copied
// here on the main thread; the settings build, the plan, the folder tree, free space,
// batches and drive facts are made on a worker; the result is published back here only
// when no newer replan has started and no run has begun.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "Platform/Threads/MainThread.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <thread>

namespace {

void appendSet(QStringList &folders, const QString &folder)
{
    if (!folder.isEmpty() && !folders.contains(folder))
        folders.append(folder);
}

} // namespace

void IngestModel::replan()
{
    if (m_running)
        return;
    m_replanTimer.stop();
    const LockFilter applies = lockFilterNow();
    for (const IngestSource &source : std::as_const(m_sources)) {
        if (source.files && !source.progress && source.readFor != applies) {
            rescan(source);
            return;
        }
    }
    const quint64 generation = ++m_planGeneration;
    QThreadPool::globalInstance()->start([self = QPointer<IngestModel>(this), generation, snapshot = snapshot(),
                                          delay = testPlanDelay] {
        std::this_thread::sleep_for(delay);
        Replanning::Result result = Replanning::run(snapshot);
        MainThread::post([self, generation, result = std::move(result)] {
            if (self && generation == self->m_planGeneration && !self->m_running) {
                self->m_publishedPlanGeneration = generation;
                self->publish(result);
            }
        });
    });
}

Replanning::Snapshot IngestModel::snapshot() const
{
    Replanning::Snapshot snapshot;
    snapshot.input = buildInput();
    for (const IngestSettingsBuilder::Card &card : std::as_const(snapshot.input.cards)) {
        snapshot.urls.append(card.url);
        snapshot.files.append(card.corrected);
    }
    snapshot.limit = testLimit;
    snapshot.ledger = m_ledger;
    if (projectMode()) {
        snapshot.project = m_project;
        snapshot.leftOut = m_leftOutFolders;
        snapshot.keepsDay = [choices = m_offDateChoices, project = *m_project](const QString &key) {
            return choices.value(key, defaultChoice(key, project)) != OffDateChoice::leave;
        };
    }
    appendSet(snapshot.folders, m_options.primary());
    appendSet(snapshot.folders, m_options.backup());
    if (m_project) {
        appendSet(snapshot.folders, m_project->folder);
        appendSet(snapshot.folders, m_project->copyTo.value_or(QString()));
        appendSet(snapshot.folders, m_project->backupPath.value_or(QString()));
    }
    for (const IngestSource &source : m_sources)
        if (source.selected)
            snapshot.selected.append(source.url);
    return snapshot;
}

void IngestModel::replanSoon()
{
    m_replanTimer.start();
}

void IngestModel::publish(const Replanning::Result &result)
{
    const IngestSettingsBuilder::Result &built = result.built;
    if (built.planBatchKey)
        m_planBatchKey = *built.planBatchKey;
    if (built.project)
        m_pendingVideoRegistry = built.videoRegistry;
    m_settings = built.settings;
    m_offDates = result.offDates;
    m_leftOutPhotos = result.leftOutPhotos;
    m_plans = result.plans;
    m_checks.setDrives(result);
    emit offDatesChanged();
    emit plansChanged();
    ChangeSignal::assign(*this, m_tree, result.tree, &IngestModel::treeChanged);
    ChangeSignal::assign(*this, m_batches, result.batches, &IngestModel::batchesChanged);
    ChangeSignal::assign(*this, m_weddingCards, result.weddingCards, &IngestModel::weddingCardsChanged);
    ChangeSignal::assign(*this, m_blockers, m_checks.blockers(result.free), &IngestModel::blockersChanged);
    ChangeSignal::assign(*this, m_warnings, m_checks.warnings(), &IngestModel::warningsChanged);
    emit settingsChanged();
    // A start asked for while a card is read again (another lock filter) waits for the
    // plan made once it is read: starting now would copy without it.
    const bool reading = std::any_of(m_sources.cbegin(), m_sources.cend(), [](const auto &s) { return s.selected && !s.files; });
    if (m_startWhenPlanned && !reading) {
        m_startWhenPlanned = false;
        emit startNow();
    }
}

int IngestModel::newFiles() const
{
    int count = 0;
    for (const SourcePlan &plan : m_plans)
        count += int(plan.copies.size());
    return count;
}

void IngestModel::setFolder(const QString &path, bool included)
{
    QSet<QString> folders = m_leftOutFolders;
    if (included)
        folders.remove(path);
    else
        folders.insert(path);
    setLeftOutFolders(folders);
}
