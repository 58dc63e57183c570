/*
 * Finds each camera's clock offset in the background and feeds it to the plan. find collects the
 * photos still to be searched and starts a worker, which posts its progress and results back to
 * the main thread, where land stores the offsets and replans. Each search carries a generation
 * number: the main thread compares it with m_generation before using anything posted, and the
 * worker compares it with the copy in m_wanted to know when to stop.
 */
#include "Korvelo/IngestModel/CameraClocks.h"

#include "Korvelo/IngestModel/Sources/ChangeSignal.h"
#include "Korvelo/IngestModel/IngestModel.h"
#include "Korvelo/IngestModel/Sources/IngestNames.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/Threads/MainThread.h"

#include <QPointer>
#include <QThreadPool>

namespace {

// The threads a search reads photos on.
constexpr int searchThreads = 6;

} // namespace

CameraClocks::CameraClocks(IngestModel &model)
    : m_model(model)
{
    m_wanted->on = m_model.options().clockSync();
}

CameraClocks::~CameraClocks()
{
    // The worker shares ownership of m_wanted, so it can still read this after the object is gone.
    m_wanted->on = false; // a search still running stops at its next photo
}

void CameraClocks::setOffsets(const Offsets &offsets)
{
    ChangeSignal::assign(*this, m_offsets, offsets, &CameraClocks::offsetsChanged);
    m_model.replan();
}

void CameraClocks::restart()
{
    m_wanted->on = m_model.options().clockSync();
    // The offsets must be empty before find runs, because clockPhotos leaves out cameras that
    // already have an entry.
    ChangeSignal::assign(*this, m_offsets, Offsets(), &CameraClocks::offsetsChanged);
    find(false);
    m_model.replan();
}

ClockSearch::Photos CameraClocks::clockPhotos(bool everything) const
{
    ClockSearch::Photos photos;
    for (const IngestSource &source : m_model.chosen()) {
        const QList<SourceFile> &files = *source.files;
        const QStringList keys = IngestNames::clockKeys(files);
        for (int i = 0; i < files.size(); ++i) {
            const auto searched = m_offsets.constFind(keys[i]);
            // With `everything` the cameras without offset are searched again, never
            // those already fixed; otherwise only cameras never searched.
            if (searched != m_offsets.cend() && (!everything || searched->has_value()))
                continue;
            if (Replanning::isPhoto(files[i].url))
                photos[keys[i]].append({files[i].url, files[i].captureDate});
        }
    }
    return photos;
}

void CameraClocks::find(bool everything)
{
    if (!m_model.options().clockSync() || m_model.isRunning()) {
        setProgress(std::nullopt);
        return;
    }
    // A card still being read searches when its reading ends.
    const IngestModel::Sources &sources = m_model.sources();
    if (std::any_of(sources.cbegin(), sources.cend(), [](const auto &s) { return s.selected && !s.files; }))
        return;
    const ClockSearch::Photos photos = clockPhotos(everything);
    const std::shared_ptr<const ClockSearch> search = ClockSearch::installed();
    if (photos.isEmpty() || !search)
        return;
    // Counted up only when a search really starts. The copy in m_wanted makes an older worker see
    // a different number and stop.
    const quint64 generation = ++m_generation;
    m_wanted->generation = generation;
    int total = 0;
    for (const QList<ClockSearch::Photo> &list : photos)
        total += int(list.size());
    setProgress(Progress{0, total});
    // The worker gets its own copy of the photos and shares ownership of the search. `self` is
    // looked at only in the functions posted to the main thread, where it is null once the object
    // is destroyed.
    QThreadPool::globalInstance()->start([self = QPointer<CameraClocks>(this), wanted = m_wanted, generation, photos,
                                          search, everything] {
        const auto isCancelled = [wanted, generation] { return !wanted->on || wanted->generation != generation; };
        const auto progress = [self, generation](int done, int total) {
            MainThread::post([self, generation, done, total] {
                // A report may arrive after a newer search has begun; it must not overwrite the
                // newer one's progress.
                if (self && self->m_generation == generation && self->m_model.options().clockSync())
                    self->setProgress(Progress{done, total});
            });
        };
        ClockSearch::Results found = search->search(photos, !everything, searchThreads, isCancelled, progress);
        // Posted even when the search was cancelled; land turns down results of an old generation.
        MainThread::post([self, generation, photos, found = std::move(found)] {
            if (self)
                self->land(generation, photos, found);
        });
    });
}

void CameraClocks::land(quint64 generation, const ClockSearch::Photos &photos, const ClockSearch::Results &found)
{
    if (generation != m_generation || !m_model.options().clockSync())
        return;
    const std::shared_ptr<const ClockSearch> search = ClockSearch::installed();
    // Goes through the photos asked for, not the results, so a camera without a reading also gets
    // an entry, an empty one. That entry keeps find(false) from searching it again, while
    // find(true) still does.
    for (auto key = photos.cbegin(); key != photos.cend(); ++key) {
        const auto readings = found.constFind(key.key());
        m_offsets[key.key()] = readings != found.cend() && search
            ? search->offset(*readings, QTimeZone::systemTimeZone())
            : std::nullopt;
    }
    emit offsetsChanged();
    setProgress(std::nullopt);
    m_model.replan();
}

void CameraClocks::setProgress(const std::optional<Progress> &progress)
{
    ChangeSignal::assign(*this, m_search, progress, &CameraClocks::searchChanged);
}

QStringList CameraClocks::cameras() const
{
    QList<SourceFile> planned;
    // Only files in the current plan count here, so a camera whose files are all left out of the
    // plan isn't listed, even if it has an offset.
    for (const SourcePlan &plan : m_model.plans())
        for (const PlannedCopy &copy : plan.copies)
            planned.append(copy.source);
    const QStringList keys = IngestNames::clockKeys(planned);
    QStringList cameras;
    for (auto key = m_offsets.cbegin(); key != m_offsets.cend(); ++key)
        if (keys.contains(key.key()))
            cameras.append(key.key()); // the map keeps its keys in ascending order
    return cameras;
}

QString CameraClocks::cameraName(const QString &key) const
{
    // Looks through all sources, not just the chosen ones; a card not yet read counts as having no
    // files. The first file with this serial settles the name, such as "Anna · Model X (1234)",
    // without the owner or the tail where there is none.
    for (const IngestSource &source : m_model.sources()) {
        for (const SourceFile &file : source.files.value_or(QList<SourceFile>())) {
            if (file.serial != key)
                continue;
            const std::optional<QString> owner = CameraOwners::name(key);
            const QString tail = CardScanner::tail(key);
            return (owner ? *owner + QStringLiteral(" · ") : QString()) + file.camera
                + (tail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(tail));
        }
    }
    return key.isEmpty() ? QStringLiteral("Unknown camera") : key;
}

QList<CameraClocks::Missing> CameraClocks::missing() const
{
    // Counts all files of the chosen cards, planned or not, so the number can be higher than the
    // camera's share of the plan.
    QMap<QString, int> counts;
    for (const IngestSource &source : m_model.chosen())
        for (const QString &key : IngestNames::clockKeys(*source.files))
            ++counts[key];
    QList<Missing> missing;
    // The test is whether an offset is present, not its value: a clock that is exactly right has
    // offset 0.0 and isn't missing.
    for (const QString &key : cameras())
        if (!m_offsets.value(key))
            missing.append({key, counts.value(key)});
    return missing;
}
