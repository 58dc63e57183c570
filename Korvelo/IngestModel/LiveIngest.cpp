// Live Ingest: after an ingest of folders, the model goes on watching them; once new
// photos have settled (three seconds after the newest file event) it reads the folders
// again and starts another ingest, which copies only what is new. Everything runs on the
// main thread.
#include "Korvelo/IngestModel/LiveIngest.h"

#include "Korvelo/IngestModel/IngestModel.h"

#include "KorveloCore/Imaging/FileKinds.h"
#include "Platform/Files/FileEvents.h"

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

LiveIngest::LiveIngest(IngestModel &model)
    : m_model(model)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveIngest::settled);
}

LiveIngest::~LiveIngest() = default;

void LiveIngest::start()
{
    QStringList folders;
    for (const IngestSource &source : m_model.sources())
        if (source.selected && !source.isVolume && !source.only)
            folders.append(source.url);
    if (!m_model.options().liveIngest() || !m_model.liveAvailable() || folders.isEmpty())
        return;
    m_folders = folders;
    m_watch = std::make_unique<FileEvents>(FileEvents::Scope::Contents);
    m_watch->setLatency(watchLatencyMs);
    connect(m_watch.get(), &FileEvents::changed, this, [this](const QStringList &paths) {
        if (std::any_of(paths.cbegin(), paths.cend(), isNewPhoto))
            changed();
    });
    // Lost events may have been photos: look again, once the burst that overflowed the
    // queue (whose newest event is unknown) has been quiet for the whole settle time.
    connect(m_watch.get(), &FileEvents::overflowed, this, [this] { settleFor(m_settleMs); });
    m_watch->watch(folders, true);
    updateStatus();
    // Files that arrived during the ingest that just ended are picked up by a first check.
    settleFor(m_settleMs);
}

void LiveIngest::changed()
{
    // The watch reports a change only after its latency: the quiet time counts from the
    // newest event itself, so a round starts the settle time after the last file, not
    // after the report of it.
    const qint64 since = m_watch->msSinceNewestEvent().value_or(0);
    settleFor(std::max<qint64>(0, m_settleMs - since));
}

void LiveIngest::settleFor(qint64 milliseconds)
{
    m_timer.start(int(milliseconds));
    emit settling();
}

void LiveIngest::settled()
{
    if (!m_watch)
        return;
    if (m_model.isRunning()) {
        // Checked again once the copying is over.
        settleFor(m_settleMs);
        return;
    }
    m_round = true;
    emit roundStarted();
    m_model.reset();
}

void LiveIngest::startRoundWhenRead()
{
    if (!m_round || !m_watch || m_model.isRunning() || m_model.isFinished())
        return;
    const bool volumes = m_model.pmSourceKind() == IngestModel::SourceKind::cards;
    const IngestModel::Sources &sources = m_model.sources();
    const bool allRead = std::all_of(sources.cbegin(), sources.cend(), [&](const IngestSource &source) {
        const bool counted = source.selected && (m_model.projectMode() || source.isVolume == volumes);
        return !counted || source.files.has_value();
    });
    if (allRead)
        m_model.requestStart();
}

void LiveIngest::runEnded()
{
    if (m_watch) {
        for (const IngestSource &source : m_model.sources())
            if (source.progress)
                m_copied += source.progress->filesDone;
        updateStatus();
    } else {
        m_copied = 0;
        start();
    }
    m_round = false;
}

void LiveIngest::updateStatus()
{
    if (!m_watch)
        return;
    QStringList names;
    for (const QString &folder : std::as_const(m_folders))
        names.append(QFileInfo(folder).fileName());
    QString status = QStringLiteral("Live Ingest is watching ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (m_copied < 1)
        status += QStringLiteral(" New photos are copied as they arrive.");
    else
        status += QStringLiteral(" %1 new photo%2 copied so far.").arg(m_copied).arg(m_copied == 1 ? "" : "s");
    setStatus(status);
}

void LiveIngest::setStatus(const std::optional<QString> &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void LiveIngest::stop()
{
    if (m_watch) {
        m_watch->stop();
        m_watch.reset();
    }
    m_timer.stop();
    m_folders.clear();
    m_round = false;
    setStatus(std::nullopt);
}
