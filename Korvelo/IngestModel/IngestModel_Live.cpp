// Live Ingest: after an ingest of folders, the model goes on watching them; once new
// photos have settled (no change for three seconds) it reads the folders again and starts
// another ingest, which copies only what is new. Everything runs on the main thread.
#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "Platform/FileEvents.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Photos and videos only: a sidecar, a hidden file or a program's "~" temporary never
// starts a round.
bool isNewPhoto(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('~')))
        return false;
    return FileKinds::isPhotoExtension(QFileInfo(name).suffix().toLower());
}

} // namespace

void IngestModel::startLive()
{
    QStringList folders;
    for (const IngestSource &source : std::as_const(m_sources))
        if (source.selected && !source.isVolume && !source.only)
            folders.append(source.url);
    if (!m_options.liveIngest() || !liveAvailable() || folders.isEmpty())
        return;
    m_liveFolders = folders;
    m_liveWatch = std::make_unique<FileEvents>(FileEvents::Scope::Contents);
    m_liveWatch->setLatency(500);
    connect(m_liveWatch.get(), &FileEvents::changed, this, [this](const QStringList &paths) {
        if (std::any_of(paths.cbegin(), paths.cend(), isNewPhoto))
            liveChanged();
    });
    // Lost events may have been photos: look again.
    connect(m_liveWatch.get(), &FileEvents::overflowed, this, &IngestModel::liveChanged);
    m_liveWatch->watch(folders, true);
    updateLiveStatus();
    // Files that arrived during the ingest that just ended are picked up by a first check.
    liveChanged();
}

void IngestModel::liveChanged()
{
    m_liveTimer.start();
    emit liveSettling();
}

void IngestModel::liveSettled()
{
    if (!m_liveWatch)
        return;
    if (m_running) {
        // Checked again once the copying is over.
        liveChanged();
        return;
    }
    m_liveRound = true;
    emit liveRoundStarted();
    reset();
}

void IngestModel::startLiveRoundWhenRead()
{
    if (!m_liveRound || !m_liveWatch || m_running || m_finished)
        return;
    const bool volumes = m_pmSourceKind == SourceKind::cards;
    const bool allRead = std::all_of(m_sources.cbegin(), m_sources.cend(), [&](const IngestSource &source) {
        const bool counted = source.selected && (projectMode() || source.isVolume == volumes);
        return !counted || source.files.has_value();
    });
    if (allRead)
        requestStart();
}

void IngestModel::liveRunEnded()
{
    if (m_liveWatch) {
        for (const IngestSource &source : std::as_const(m_sources))
            if (source.progress)
                m_liveCopied += source.progress->filesDone;
        updateLiveStatus();
    } else {
        m_liveCopied = 0;
        startLive();
    }
    m_liveRound = false;
}

void IngestModel::updateLiveStatus()
{
    if (!m_liveWatch)
        return;
    QStringList names;
    for (const QString &folder : std::as_const(m_liveFolders))
        names.append(QFileInfo(folder).fileName());
    QString status = QStringLiteral("Live Ingest is watching ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (m_liveCopied < 1)
        status += QStringLiteral(" New photos are copied as they arrive.");
    else
        status += QStringLiteral(" %1 new photo%2 copied so far.").arg(m_liveCopied).arg(m_liveCopied == 1 ? "" : "s");
    assign(m_liveStatus, MaybeText(status), &IngestModel::liveStatusChanged);
}

void IngestModel::stopLive()
{
    if (m_liveWatch) {
        m_liveWatch->stop();
        m_liveWatch.reset();
    }
    m_liveTimer.stop();
    m_liveFolders.clear();
    m_liveRound = false;
    assign(m_liveStatus, MaybeText(), &IngestModel::liveStatusChanged);
}
