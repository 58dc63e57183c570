/*
 * Maintains the card list and the chosen folders, and decides whether a copy may start. Drives and
 * cards are read in two hops: a worker does the slow reading, then a posted call applies the
 * result on the main thread, where the card is looked up again by url. A found drive goes through
 * the same add() as a folder, and stays listed as unread until its scan arrives. The folder
 * getters derive their answers from the mode on each call, so nothing needs updating when the mode
 * or project changes.
 */
#include "Korvelo/IngestModel/Video/VideoIngestModel.h"

#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Drives/CardEject.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace {

// An empty stored string counts as no folder, so the rest of the model need only test the
// optional.
std::optional<QString> storedPath(const QString &key)
{
    const auto folder = Defaults::standard().stringValue(key);
    return folder && !folder->isEmpty() ? folder : std::nullopt;
}

// No folder removes the key, so the next launch finds nothing stored rather than an empty path.
void storeFolder(const QString &key, const std::optional<QString> &folder)
{
    if (folder)
        Defaults::standard().setValue(key, *folder);
    else
        Defaults::standard().remove(key);
}

// The folder of a project's camera files below `base` (the project folder or its backup):
// its plan's parent folder, else "RAWS" when camera files and finals are kept apart.
QString cameraFiles(const Project &project, const QString &base)
{
    // A folder plan decides alone: without a parent the files go straight into `base`, whatever
    // the separate raws setting says.
    if (project.folderPlan)
        return project.folderPlan->parent ? QDir(base).filePath(FolderPlan::safe(*project.folderPlan->parent)) : base;
    return project.rawsAndFinals.value_or(false) ? QDir(base).filePath(QStringLiteral("RAWS")) : base;
}

} // namespace

QList<SourceFile> VideoIngestModel::Card::clips() const
{
    // `video` can hold material that is not itself a clip, so it is narrowed by file type here.
    QList<SourceFile> clips;
    std::copy_if(video.cbegin(), video.cend(), std::back_inserter(clips),
                 [](const SourceFile &file) { return VideoProject::isVideoFile(file.url); });
    return clips;
}

std::optional<SourceFile> VideoIngestModel::Card::camera() const
{
    const QList<SourceFile> all = clips();
    if (all.isEmpty())
        return std::nullopt;
    // Clips without a serial have no vote. For serials A, B, B the counts are A 1 and B 2: the
    // search below starts with the first A clip, moves to the first B clip and stays there.
    QMap<QString, int> counts;
    for (const SourceFile &clip : all)
        if (!clip.serial.isEmpty())
            ++counts[clip.serial];
    if (counts.isEmpty())
        return all.first();
    // On a tie the serial met first wins, so the answer never depends on map order.
    const SourceFile *best = nullptr;
    for (const SourceFile &clip : all)
        if (!clip.serial.isEmpty() && (!best || counts[clip.serial] > counts[best->serial]))
            best = &clip;
    // Set for certain: a non-empty `counts` means at least one clip has a serial.
    return *best;
}

QString VideoIngestModel::Card::cameraKey() const
{
    const auto clip = camera();
    if (clip && !clip->serial.isEmpty())
        return clip->serial;
    // The prefix keeps a card's name apart from real serials.
    return QStringLiteral("unknown:") + QFileInfo(url).fileName();
}

VideoIngestModel::VideoIngestModel(const QStringList &extra, QObject *parent)
    : QObject(parent)
    , m_projectMode(Defaults::standard().boolValue(Keys::projectMode).value_or(false))
    , m_project(ProjectStore::onNow())
    , m_destination(storedPath(Keys::destination))
    , m_backup(storedPath(Keys::backup))
{
    // Shared ownership, because each run is handed the same ledger.
    const auto ledger = storedPath(Keys::ledger);
    m_ledger = std::make_shared<IngestLedger>(ledger ? *ledger : IngestLedger::defaultURL());
    refreshVolumes();
    // The drive search started above answers later, so these folders enter the list first. One
    // that is also a mounted card then keeps its place as a folder, and stays even without clips.
    for (const QString &folder : extra)
        add(folder, false);
    connect(&Volumes::shared(), &Volumes::mounted, this, &VideoIngestModel::refreshVolumes);
    connect(&Volumes::shared(), &Volumes::unmounted, this, &VideoIngestModel::refreshVolumes);
}

VideoIngestModel::~VideoIngestModel() = default;

void VideoIngestModel::setProjectMode(bool projectMode)
{
    // Only a real change is signalled, while the setting below is written either way.
    if (m_projectMode != projectMode) {
        m_projectMode = projectMode;
        // The failure concerned the registry folder, which depends on the mode.
        setStartFailure(std::nullopt);
        emit projectModeChanged();
    }
    Defaults::standard().setValue(Keys::projectMode, projectMode);
}

void VideoIngestModel::setProject(const std::optional<Project> &project)
{
    if (m_project == project)
        return;
    m_project = project;
    // Done before the signal, so listeners read the project as it stands after this call.
    if (m_project)
        m_project->adoptOwnFolder();
    setStartFailure(std::nullopt);
    emit projectChanged();
}

void VideoIngestModel::setDestination(const std::optional<QString> &destination)
{
    // Stored before the comparison, so the setting is brought into line even when the model
    // already holds this folder.
    storeFolder(Keys::destination, destination);
    if (m_destination == destination)
        return;
    m_destination = destination;
    setStartFailure(std::nullopt);
    emit destinationChanged();
}

void VideoIngestModel::setBackup(const std::optional<QString> &backup)
{
    storeFolder(Keys::backup, backup);
    // A start failure is left alone here, since the backup has no part in choosing the registry
    // folder.
    if (m_backup == backup)
        return;
    m_backup = backup;
    emit backupChanged();
}

void VideoIngestModel::setSelected(const QString &url, bool selected)
{
    const int index = indexOf(url);
    if (index < 0 || m_cards[index].selected == selected)
        return;
    m_cards[index].selected = selected;
    emit cardsChanged();
}

void VideoIngestModel::noteOwnersChanged()
{
    // The number carries no meaning beyond having changed, which makes those watching it read the
    // names again.
    ++m_ownersChanged;
    emit ownersChangedChanged();
}

// The position holds just until the list changes. Work that comes back later must therefore carry
// the url and ask again.
int VideoIngestModel::indexOf(const QString &url) const
{
    const auto found = std::find_if(m_cards.cbegin(), m_cards.cend(), [&](const Card &card) { return card.url == url; });
    return found == m_cards.cend() ? -1 : int(found - m_cards.cbegin());
}

void VideoIngestModel::refreshVolumes()
{
    if (m_running)
        return;
    // Two drive events close together start two searches that may end in either order. With
    // searches 4 and 5 under way, the result of 4 is dropped even if it arrives last.
    const quint64 generation = ++m_volumeGeneration;
    const QStringList drives = CardScanner::mountedDrives();
    // Looking into every drive can wait on a sleeping one: never on the main thread.
    QThreadPool::globalInstance()->start([self = QPointer<VideoIngestModel>(this), generation, drives] {
        const QStringList cards = CardScanner::cards(drives);
        MainThread::post([self, generation, cards] {
            if (self && generation == self->m_volumeGeneration)
                self->applyVolumes(cards);
        });
    });
}

void VideoIngestModel::applyVolumes(const QStringList &cards)
{
    // A run began while the drives were looked at: the list stays as it was.
    if (m_running)
        return;
    const qsizetype before = m_cards.size();
    // A card with progress stays after it is unplugged, so its outcome can still be seen. Folders
    // the user added are not judged by the drive list at all.
    m_cards.removeIf([&](const Card &card) { return card.isVolume && !cards.contains(card.url) && !card.progress; });
    if (m_cards.size() != before)
        emit cardsChanged();
    // Cards already listed are passed over by add(), so a refresh does not read them again. The
    // root of the file system is never offered as a card.
    for (const QString &card : cards)
        if (card != QStringLiteral("/"))
            add(card, true);
}

void VideoIngestModel::add(const QString &url, bool isVolume)
{
    if (indexOf(url) >= 0)
        return;
    Card card;
    card.url = url;
    card.isVolume = isVolume;
    // Listed with `files` still empty, which problem() reports as reading; copying can't start
    // while such a card is ticked.
    m_cards.append(card);
    emit cardsChanged();
    QThreadPool::globalInstance()->start([self = QPointer<VideoIngestModel>(this), url] {
        // A card with photos is read with the clips its camera keeps beside DCIM: the
        // photo ingest leaves those to this window.
        const QList<SourceFile> files = CardScanner::scanWithVideo(url, IngestSettings::LockFilter::both);
        MainThread::post([self, url, files] {
            if (self)
                self->applyScan(url, files);
        });
    });
}

void VideoIngestModel::applyScan(const QString &url, const QList<SourceFile> &files)
{
    // The card may have been unplugged and dropped during the scan.
    const int index = indexOf(url);
    if (index < 0)
        return;
    // This reference is good only until removeAt() below shifts the list.
    Card &card = m_cards[index];
    const QSet<QString> video = VideoProject::videoFiles(files, url);
    // Set even when the scan found nothing: an empty list means read, no list means still reading.
    card.files = files;
    card.video.clear();
    std::copy_if(files.cbegin(), files.cend(), std::back_inserter(card.video),
                 [&](const SourceFile &file) { return video.contains(file.url); });
    // A mounted card without video is none of this window's business; a folder the user
    // added stays, so they see it holds no clips.
    if (card.video.isEmpty() && card.isVolume)
        m_cards.removeAt(index);
    emit cardsChanged();
}

void VideoIngestModel::eject(const Card &card) const
{
    // The worker gets its own copy of the url, as the card may leave the list before it runs.
    QThreadPool::globalInstance()->start([url = card.url] { CardEject::eject(url); });
}

std::optional<QString> VideoIngestModel::primary() const
{
    if (!m_projectMode)
        return m_destination;
    if (!m_project)
        return std::nullopt;
    // For a project in /P that keeps camera files apart, this is /P/RAWS, while registryFolder()
    // stays /P.
    return cameraFiles(*m_project, m_project->folder);
}

std::optional<QString> VideoIngestModel::backupDest() const
{
    if (!m_projectMode)
        return m_backup;
    // Project mode never falls back to the separately chosen backup folder: a project without a
    // backup path is copied once.
    if (!m_project || !m_project->backupPath)
        return std::nullopt;
    return cameraFiles(*m_project, *m_project->backupPath);
}

std::optional<QString> VideoIngestModel::registryFolder() const
{
    if (!m_projectMode)
        return m_destination;
    return m_project ? std::optional<QString>(m_project->folder) : std::nullopt;
}

// The first obstacle found is the one shown, so the order of the tests is the order in which the
// user is led through the setup. start() relies on this too and does nothing while a sentence is
// returned.
std::optional<QString> VideoIngestModel::problem() const
{
    const auto ticked = [](const Card &card) { return card.selected; };
    if (std::none_of(m_cards.cbegin(), m_cards.cend(), ticked))
        return QStringLiteral("Insert a video card, or add a folder of clips.");
    // An unread card that is not ticked holds nothing up.
    if (std::any_of(m_cards.cbegin(), m_cards.cend(), [](const Card &card) { return card.selected && !card.files; }))
        return QStringLiteral("Reading the cards…");
    if (m_projectMode && !m_project)
        return QStringLiteral("Choose a project.");
    if (!m_projectMode && !m_destination)
        return QStringLiteral("Choose where to copy to.");
    // The backup folder itself is made by the run; the drive that holds it must be there.
    if (const auto backup = backupDest(); backup && !QFileInfo::exists(QFileInfo(*backup).absolutePath()))
        return QStringLiteral("The backup drive isn't connected.");
    return std::nullopt;
}
