// After (and during) a run the model reaches outside itself: it ejects cards and opens
// the copies in the main window's contact sheet.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Ingest/IngestPlanner.h"
#include "KorveloCore/Ingest/IngestRun.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/CardEject.h"
#include "Platform/MainThread.h"

#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

std::function<void()> IngestModel::closeWindow;
std::function<void()> IngestModel::bringToFront;
std::function<void()> IngestModel::openSequence;
std::function<void()> IngestModel::openCodeReplacements;
std::function<void(bool local)> IngestModel::openTemplate;
std::function<void(const Project &project)> IngestModel::openProjectTemplate;

// The unmount waits for the card's data to reach it, so it runs on a worker; its answer
// comes back through the event loop, never inside the progress report that asked.
void IngestModel::eject(const IngestSource &source)
{
    QThreadPool::globalInstance()->start([self = QPointer<IngestModel>(this), url = source.url] {
        const std::optional<QString> refusal = CardEject::eject(url);
        MainThread::post([self, url, refusal] {
            if (self)
                self->ejected(url, refusal);
        });
    });
}

void IngestModel::ejected(const QString &url, const std::optional<QString> &refusal)
{
    if (refusal) {
        // The card stays marked mounted, so a later request tries again.
        if (m_alert)
            m_alert(QStringLiteral("“%1” couldn't be ejected.").arg(QFileInfo(url).fileName()), *refusal);
    } else if (const int index = indexOf(url); index >= 0) {
        m_sources[index].ejected = true;
        emit sourcesChanged();
    }
    emit ejectEnded(url, refusal);
}

void IngestModel::openCopied()
{
    if (!m_project || m_nothingToCull)
        return;
    ProjectStore::setCurrent(*m_project);
    if (m_onOpenInKorvelo)
        m_onOpenInKorvelo(m_lastCopiedFolders.isEmpty() ? m_project->existingRaws() : m_lastCopiedFolders, true);
}

void IngestModel::openInKorvelo()
{
    if (projectMode()) {
        ProjectStore::setCurrent(*m_project);
        if (m_onOpenInKorvelo)
            m_onOpenInKorvelo(m_project->existingRaws(), true);
        return;
    }
    const MaybeSettings settings = m_settings ? m_settings : m_run ? MaybeSettings(m_run->settings()) : std::nullopt;
    if (!settings)
        return;
    const bool recursive = settings->cardFolders
        || (settings->pm && (settings->pm->structure != SourceStructure::ignore || !settings->pm->mergeDisks));
    if (m_onOpenInKorvelo)
        m_onOpenInKorvelo(IngestPlanner::jobFolders(m_run ? m_run->plans() : m_plans, *settings), recursive);
    if (m_options.pmSheetsInBackground() && bringToFront)
        MainThread::post([] {
            if (bringToFront)
                bringToFront();
        });
}
