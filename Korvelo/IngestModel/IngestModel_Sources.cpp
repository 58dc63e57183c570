// The sources of an ingest: cards that join when mounted (unless hidden), folders, and
// files chosen on a contact sheet; each read in the background, its list applied here.
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/CameraClocks.h"
#include "Korvelo/IngestModel/Sources/IngestDrives.h"
#include "Korvelo/IngestModel/LiveIngest.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Drives/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace {

// Whether `path` is `folder` or lies below it.
bool within(const QString &path, const QString &folder)
{
    // The slash at the end keeps "/a/bc" from counting as lying below "/a". A folder that already
    // ends in one, such as "/", gets no second slash, because "//" would match no path below it.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path == folder || path.startsWith(prefix);
}

QStringList hiddenDrives()
{
    return Defaults::standard().stringListValue(IngestModel::Keys::hiddenDrives).value_or(QStringList());
}

} // namespace

int IngestModel::indexOf(const QString &url) const
{
    for (int i = 0; i < m_sources.size(); ++i)
        if (m_sources[i].url == url)
            return i;
    return -1;
}

void IngestModel::clearProgress()
{
    // Sources with progress are passed over by hide(), removeChosenFolders() and addSource(); once
    // it is cleared they can be hidden, removed or replaced again.
    for (IngestSource &source : m_sources)
        source.progress.reset();
    emit sourcesChanged();
}

void IngestModel::setProgress(int index, const SourceProgress &progress)
{
    // The index is not checked here, so the caller must pass one that is valid in the current
    // list.
    m_sources[index].progress = progress;
    emit sourcesChanged();
}

void IngestModel::setEjected(int index)
{
    m_sources[index].ejected = true;
    emit sourcesChanged();
}

IngestModel::LockFilter IngestModel::lockFilterNow() const
{
    // A project takes locked and unlocked files whatever the option says. Switching the mode can
    // therefore change the filter, and replan() then reads again the lists made under the other
    // one.
    return projectMode() ? LockFilter::both : m_options.pmLockFilter();
}

void IngestModel::addSource(const QString &url, bool isVolume, const std::optional<QSet<QString>> &only)
{
    const QString path = QDir::cleanPath(url);
    if (const int existing = indexOf(path); existing >= 0) {
        // Adding the same choice again changes nothing, and a source that has progress from a run
        // keeps its entry whatever the new choice is. Otherwise the new choice replaces the old
        // entry and goes to the end of the list.
        if (m_sources[existing].only == only || m_sources[existing].progress)
            return;
        m_sources.removeAt(existing);
    }
    IngestSource source;
    source.url = path;
    source.only = only;
    source.isVolume = isVolume;
    if (!only) {
        // Files chosen on their own from inside this folder are listed already; taking the
        // whole folder too would copy them twice.
        source.selected = std::none_of(m_sources.cbegin(), m_sources.cend(), [&](const IngestSource &other) {
            return other.only && within(other.url, path);
        });
    }
    m_sources.append(source);
    emit sourcesChanged();
    // The new source has no file list yet, so this plan cannot count its files; applyRead()
    // replans once the list has arrived.
    replan();
    read(path, only);
}

void IngestModel::addSelection(const QStringList &urls)
{
    QMap<QString, QSet<QString>> byFolder; // sorted by the folder's path
    // Files are grouped by their parent folder: "/p/a/1.jpg" and "/p/a/2.jpg" form one group under
    // "/p/a", which becomes one source limited to those two files.
    for (const QString &url : urls)
        byFolder[QFileInfo(QDir::cleanPath(url)).path()].insert(IngestSource::fileKey(url));
    bool unticked = false;
    for (IngestSource &source : m_sources) {
        if (source.only || source.progress || !source.selected)
            continue;
        const auto keys = byFolder.keys();
        // This is the other half of the check in addSource(): a ticked whole folder that contains
        // a chosen file's folder is unticked, or the file would be copied twice. It stays in the
        // list, and it must be unticked before addSource() replans below.
        if (std::any_of(keys.cbegin(), keys.cend(), [&](const QString &folder) { return within(folder, source.url); })) {
            source.selected = false;
            unticked = true;
        }
    }
    if (unticked)
        emit sourcesChanged();
    if (!projectMode())
        setPmSourceKind(SourceKind::folders);
    for (auto group = byFolder.cbegin(); group != byFolder.cend(); ++group)
        addSource(group.key(), false, group.value());
}

void IngestModel::removeChosenFolders()
{
    // Cards, unticked folders and sources with progress stay.
    m_sources.removeIf([](const IngestSource &source) { return !source.isVolume && source.selected && !source.progress; });
    emit sourcesChanged();
    replan();
}

void IngestModel::setSourceSelected(const QString &url, bool selected)
{
    // addSource() stores cleaned paths, so the path is cleaned the same way before it is compared.
    const int index = indexOf(QDir::cleanPath(url));
    if (index < 0 || m_sources[index].selected == selected)
        return;
    m_sources[index].selected = selected;
    emit sourcesChanged();
    replan();
}

void IngestModel::refreshVolumes()
{
    if (ignoreVolumes)
        return;
    // Each refresh outdates those before it, so a slow drive's late answer cannot replace a newer
    // list. The number is raised and compared on the main thread only, and needs no lock.
    const quint64 generation = ++m_volumeGeneration;
    const QStringList mountPoints = CardScanner::mountedDrives();
    const QStringList hidden = hiddenDrives();
    // Looking for "DCIM" touches every drive, and a sleeping or lost drive can take
    // seconds to answer: the window must not wait for it.
    QThreadPool::globalInstance()->start([self = QPointer<IngestModel>(this), generation, mountPoints, hidden] {
        const QStringList cards = CardScanner::cards(mountPoints);
        QStringList visible;
        for (const QString &mountPoint : cards)
            if (!hidden.contains(IngestDrives::driveID(mountPoint)))
                visible.append(mountPoint);
        MainThread::post([self, generation, cards, visible] {
            if (self && generation == self->m_volumeGeneration)
                self->applyVolumes(cards, visible);
        });
    });
}

void IngestModel::applyVolumes(const QStringList &cards, const QStringList &visible)
{
    // Both lists are passed in so that the hidden cards can be counted: three cards of which two
    // are visible give one hidden.
    if (m_hiddenMounted != cards.size() - visible.size()) {
        m_hiddenMounted = int(cards.size() - visible.size());
        emit hiddenMountedChanged();
    }
    const auto sourceOf = [this](const QString &card, bool ejected) {
        return std::any_of(m_sources.cbegin(), m_sources.cend(),
                           [&](const IngestSource &s) { return s.url == card && s.ejected == ejected; });
    };
    // After a finished run, a visible card that is not listed, or is listed as ejected, begins a
    // new ingest. A card of that run which simply stayed mounted does not, so its result remains
    // on screen.
    if (m_finished && !m_running && !visible.isEmpty()) {
        if (m_sources.isEmpty()
            || std::any_of(visible.cbegin(), visible.cend(), [&](const QString &card) { return !sourceOf(card, false); })) {
            reset();
            return;
        }
    }
    // Before any run has finished, only the return of a card marked as ejected resets the window;
    // a new card just joins below.
    if (!m_running && !m_finished
        && std::any_of(visible.cbegin(), visible.cend(), [&](const QString &card) { return sourceOf(card, true); })) {
        reset();
        return;
    }
    const qsizetype before = m_sources.size();
    // A card that is gone or hidden leaves the list unless a run had files to copy from it; then
    // its progress stays visible.
    m_sources.removeIf([&](const IngestSource &source) {
        return source.isVolume && !visible.contains(source.url) && (!source.progress || source.progress->filesTotal == 0);
    });
    if (m_sources.size() != before) {
        emit sourcesChanged();
        replan();
    }
    for (const QString &card : visible)
        if (indexOf(card) < 0)
            addSource(card, true, std::nullopt);
}

void IngestModel::hide(const IngestSource &source)
{
    if (!source.isVolume || source.progress)
        return;
    QStringList hidden = hiddenDrives();
    // The drive's ID is stored, not its path, because refreshVolumes() filters by ID.
    const QString id = IngestDrives::driveID(source.url);
    if (!hidden.contains(id))
        hidden.append(id);
    Defaults::standard().setValue(Keys::hiddenDrives, hidden);
    m_sources.removeIf([&](const IngestSource &s) { return s.url == source.url; });
    emit sourcesChanged();
    // This has to follow the storing of the ID, since the hidden list is read at the call. The
    // separate replan() is needed because the source is already removed, so applyVolumes() will
    // not see it leave.
    refreshVolumes();
    replan();
}

void IngestModel::read(const QString &url, const std::optional<QSet<QString>> &only)
{
    // The filter is fixed on the main thread and travels with the list, so that applyRead() can
    // tell whether it still applies.
    const LockFilter filter = lockFilterNow();
    QThreadPool::globalInstance()->start([self = QPointer<IngestModel>(this), url, only, filter] {
        QList<SourceFile> files = CardScanner::scan(url, filter);
        if (only)
            files.removeIf([&](const SourceFile &file) { return !only->contains(IngestSource::fileKey(file.url)); });
        MainThread::post([self, url, filter, files] {
            if (self)
                self->applyRead(url, filter, files);
        });
    });
}

void IngestModel::applyRead(const QString &url, LockFilter filter, const QList<SourceFile> &files)
{
    const int index = indexOf(url);
    // The source may have been removed, or the lock filter changed, while the worker was reading;
    // such a list is dropped.
    if (index < 0 || lockFilterNow() != filter)
        return;
    m_sources[index].files = files;
    // replan() compares this with the current filter and has the source read again when they
    // differ.
    m_sources[index].readFor = filter;
    emit sourcesChanged();
    replan();
    m_clocks->find(false);
    // Only a card starts by itself, and only outside a project with no run under way or finished.
    // requestStart() makes another plan, which outdates the one just begun.
    if (m_sources[index].isVolume && !projectMode() && m_options.pmAutoIngest() && !m_running && !m_finished)
        requestStart();
    if (!m_sources[index].isVolume)
        m_live->startRoundWhenRead();
    refreshInfo(url);
}

void IngestModel::requestStart()
{
    m_replanTimer.stop();
    // Set before replanning, because publish() looks at it when the plan arrives. It emits
    // startNow() once each selected source has been read, and clears the flag.
    m_startWhenPlanned = true;
    replan();
}

void IngestModel::rescan(const IngestSource &source)
{
    const int index = indexOf(source.url);
    if (index < 0)
        return;
    // Without a list the source counts as still being read, which makes publish() hold back a
    // waiting start.
    m_sources[index].files.reset();
    emit sourcesChanged();
    read(source.url, source.only);
}


std::optional<QString> IngestModel::preview() const
{
    for (const SourcePlan &plan : m_plans) {
        if (plan.copies.isEmpty())
            continue;
        // The first planned copy serves as the example. With the primary folder "/Volumes/Work"
        // and the name "day1/A.jpg", a source file "B.jpg" reads "B.jpg  →  Work › day1 › A.jpg".
        const PlannedCopy &copy = plan.copies.first();
        const QString &primary = m_options.primary();
        QStringList parts{primary.isEmpty() ? QStringLiteral("Copy to") : QFileInfo(primary).fileName()};
        parts += copy.name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return QFileInfo(copy.source.url).fileName() + QStringLiteral("  →  ") + parts.join(QStringLiteral(" › "));
    }
    return std::nullopt;
}
