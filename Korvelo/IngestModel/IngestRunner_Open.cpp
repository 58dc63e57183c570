// After (and during) a run the runner reaches outside the ingest: it ejects cards, opens
// the copies in the main window's contact sheet and the video ingest for clips it left.
#include "Korvelo/IngestModel/IngestRunner.h"

#include "Korvelo/IngestModel/IngestModel.h"
#include "KorveloCore/Ingest/Planning/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Drives/CardEject.h"
#include "Platform/Threads/MainThread.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

// The unmount waits for the card's data to reach it, so it runs on a worker; its answer
// comes back through the event loop, never inside the progress report that asked.
void IngestRunner::eject(const IngestSource &source)
{
    QThreadPool::globalInstance()->start([self = QPointer<IngestRunner>(this), url = source.url] {
        const std::optional<QString> refusal = CardEject::eject(url);
        MainThread::post([self, url, refusal] {
            if (self)
                self->ejected(url, refusal);
        });
    });
}

void IngestRunner::ejected(const QString &url, const std::optional<QString> &refusal)
{
    if (refusal) {
        // The card stays marked mounted, so a later request tries again.
        m_model.alert(QStringLiteral("“%1” couldn't be ejected.").arg(QFileInfo(url).fileName()), *refusal);
    } else if (const int index = m_model.indexOf(url); index >= 0) {
        m_model.setEjected(index);
    }
    emit ejectEnded(url, refusal);
}

void IngestRunner::openCopied()
{
    const std::optional<Project> &project = m_model.project();
    if (!project || m_nothingToCull)
        return;
    ProjectStore::setCurrent(*project);
    if (m_onOpenInKorvelo)
        m_onOpenInKorvelo(m_lastCopiedFolders.isEmpty() ? project->existingRaws() : m_lastCopiedFolders, true);
}

QStringList IngestRunner::cardsWithClipsLeft() const
{
    QStringList cards;
    for (const IngestSource &source : m_model.sources())
        if (source.progress && !source.progress->clipsLeft.isEmpty())
            cards.append(source.url);
    return cards;
}

void IngestRunner::openVideoIngest()
{
    const QStringList cards = cardsWithClipsLeft();
    if (m_onOpenVideoIngest && !cards.isEmpty())
        m_onOpenVideoIngest(cards);
}

void IngestRunner::openInKorvelo()
{
    if (m_model.projectMode()) {
        ProjectStore::setCurrent(*m_model.project());
        if (m_onOpenInKorvelo)
            m_onOpenInKorvelo(m_model.project()->existingRaws(), true);
        return;
    }
    using MaybeSettings = IngestModel::MaybeSettings;
    const MaybeSettings settings =
        m_model.settings() ? m_model.settings() : m_run ? MaybeSettings(m_run->settings()) : std::nullopt;
    if (!settings)
        return;
    const bool recursive = settings->cardFolders
        || (settings->pm
            && (settings->pm->structure != IngestSettings::SourceStructure::ignore || !settings->pm->mergeDisks));
    if (m_onOpenInKorvelo)
        m_onOpenInKorvelo(IngestPlanner::jobFolders(m_run ? m_run->plans() : m_model.plans(), *settings), recursive);
    if (m_model.options().pmSheetsInBackground() && IngestModel::bringToFront)
        MainThread::post([] {
            if (IngestModel::bringToFront)
                IngestModel::bringToFront();
        });
}
