// Camera clocks at ingest: each camera's clock shot found among the photos of the chosen
// cards, and its offset kept for the corrections of every later plan. The search runs on
// a worker; a newer search or switching the option off drops an older one, which learns
// of it from atomics, so it never waits on the main thread (nor the main thread on it).
#include "Korvelo/IngestModel/IngestModel.h"

#include "Korvelo/IngestModel/ChangeSignal.h"
#include "Korvelo/IngestModel/IngestNames.h"
#include "KorveloCore/Ingest/CardScanner.h"
#include "KorveloCore/Projects/CameraOwners.h"
#include "Platform/MainThread.h"

#include <QPointer>
#include <QThreadPool>

namespace {

// The threads a search reads photos on.
constexpr int searchThreads = 6;

} // namespace

ClockSearch::Photos IngestModel::clockPhotos(bool everything) const
{
    ClockSearch::Photos photos;
    for (const IngestSource &source : chosen()) {
        const QList<SourceFile> &files = *source.files;
        const QStringList keys = IngestNames::clockKeys(files);
        for (int i = 0; i < files.size(); ++i) {
            const auto searched = m_clockOffsets.constFind(keys[i]);
            // With `everything` the cameras without offset are searched again, never
            // those already fixed; otherwise only cameras never searched.
            if (searched != m_clockOffsets.cend() && (!everything || searched->has_value()))
                continue;
            if (Replanning::isPhoto(files[i].url))
                photos[keys[i]].append({files[i].url, files[i].captureDate});
        }
    }
    return photos;
}

void IngestModel::findClocks(bool everything)
{
    if (!m_options.clockSync() || m_running) {
        setClockProgress(std::nullopt);
        return;
    }
    // A card still being read searches when its reading ends.
    if (std::any_of(m_sources.cbegin(), m_sources.cend(), [](const auto &s) { return s.selected && !s.files; }))
        return;
    const ClockSearch::Photos photos = clockPhotos(everything);
    const std::shared_ptr<const ClockSearch> search = ClockSearch::installed();
    if (photos.isEmpty() || !search)
        return;
    const quint64 generation = ++m_clockGeneration;
    m_clockWanted->generation = generation;
    int total = 0;
    for (const QList<ClockSearch::Photo> &list : photos)
        total += int(list.size());
    setClockProgress(ClockProgress{0, total});
    QThreadPool::globalInstance()->start([self = QPointer<IngestModel>(this), wanted = m_clockWanted, generation,
                                          photos, search, everything] {
        const auto isCancelled = [wanted, generation] { return !wanted->on || wanted->generation != generation; };
        const auto progress = [self, generation](int done, int total) {
            MainThread::post([self, generation, done, total] {
                if (self && self->m_clockGeneration == generation && self->m_options.clockSync())
                    self->setClockProgress(ClockProgress{done, total});
            });
        };
        ClockSearch::Results found = search->search(photos, !everything, searchThreads, isCancelled, progress);
        MainThread::post([self, generation, photos, found = std::move(found)] {
            if (self)
                self->landClocks(generation, photos, found);
        });
    });
}

void IngestModel::landClocks(quint64 generation, const ClockSearch::Photos &photos, const ClockSearch::Results &found)
{
    if (generation != m_clockGeneration || !m_options.clockSync())
        return;
    const std::shared_ptr<const ClockSearch> search = ClockSearch::installed();
    for (auto key = photos.cbegin(); key != photos.cend(); ++key) {
        const auto readings = found.constFind(key.key());
        m_clockOffsets[key.key()] = readings != found.cend() && search
            ? search->offset(*readings, QTimeZone::systemTimeZone())
            : std::nullopt;
    }
    emit clockOffsetsChanged();
    setClockProgress(std::nullopt);
    replan();
}

void IngestModel::setClockProgress(const MaybeClockProgress &progress)
{
    ChangeSignal::assign(*this, m_clockSearch, progress, &IngestModel::clockSearchChanged);
}

QStringList IngestModel::clockCameras() const
{
    QList<SourceFile> planned;
    for (const SourcePlan &plan : m_plans)
        for (const PlannedCopy &copy : plan.copies)
            planned.append(copy.source);
    const QStringList keys = IngestNames::clockKeys(planned);
    QStringList cameras;
    for (auto key = m_clockOffsets.cbegin(); key != m_clockOffsets.cend(); ++key)
        if (keys.contains(key.key()))
            cameras.append(key.key()); // the map keeps its keys in ascending order
    return cameras;
}

QString IngestModel::clockCameraName(const QString &key) const
{
    for (const IngestSource &source : m_sources) {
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

QList<IngestModel::MissingClock> IngestModel::clockMissing() const
{
    QMap<QString, int> counts;
    for (const IngestSource &source : chosen())
        for (const QString &key : IngestNames::clockKeys(*source.files))
            ++counts[key];
    QList<MissingClock> missing;
    for (const QString &key : clockCameras())
        if (!m_clockOffsets.value(key))
            missing.append({key, counts.value(key)});
    return missing;
}
