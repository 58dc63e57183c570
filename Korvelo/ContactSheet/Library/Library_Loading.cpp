// The two background reads of a new sheet: the culling read (ratings, colour classes,
// tags, locks, orientation overrides and crops from sidecars and embedded XMP) and the
// facts read (capture facts). Both read every photo in parallel, gently on cards and
// network volumes, and hand their results to the main thread in one step each.
#include "Korvelo/ContactSheet/Library/Library.h"

#include "KorveloCore/Metadata/CameraRating.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "KorveloCore/Photos/Crop.h"
#include "KorveloCore/Ingest/Cards/CardScanner.h"
#include "KorveloCore/Metadata/Embedded/OrientationFiles.h"
#include "KorveloCore/FileFormats/PSD.h"
#include "KorveloCore/Imaging/FileKinds.h"
#include "KorveloCore/Imaging/ImageDecoders.h"
#include "KorveloCore/Photos/ThumbCache.h"
#include "KorveloCore/Metadata/SidecarFile.h"
#include "KorveloCore/Metadata/XMP.h"
#include "Platform/Drives/ImmutableFlag.h"
#include "Platform/Threads/MainThread.h"
#include "Platform/Threads/OperationQueue.h"
#include "Platform/Text/TextDecoding.h"
#include "Platform/Drives/Volumes.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <latch>
#include <mutex>

// The culling read's result and its end, shared between the Library, the reading thread
// and the facts read. It outlives a Library that is released mid-read, so the read always
// ends (and whoever waits for it is released); only the result then goes unused.
struct Library::MetadataRead
{
    std::mutex lock; // guards the members below
    std::condition_variable ended;
    bool running = true;
    std::optional<QList<Photo>> photos;
    std::optional<QList<std::optional<QString>>> sidecars;
    std::vector<std::function<void()>> afterwards;

    // Any thread.
    void finish(QList<Photo> read, QList<std::optional<QString>> texts)
    {
        std::vector<std::function<void()>> waiting;
        {
            const std::scoped_lock guard(lock);
            photos = std::move(read);
            sidecars = std::move(texts);
            running = false;
            waiting.swap(afterwards);
        }
        ended.notify_all();
        for (const std::function<void()> &then : waiting)
            then();
    }

    // Blocks until the read has ended. Any thread but the reading one.
    void wait()
    {
        std::unique_lock guard(lock);
        ended.wait(guard, [this] { return !running; });
    }

    // Runs `then` once the read has ended: at once when it has, else on the reading
    // thread when it ends. Never blocks.
    void whenEnded(std::function<void()> then)
    {
        {
            const std::scoped_lock guard(lock);
            if (running) {
                afterwards.push_back(std::move(then));
                return;
            }
        }
        then();
    }

    std::optional<QList<Photo>> takePhotos()
    {
        const std::scoped_lock guard(lock);
        return std::exchange(photos, std::nullopt);
    }

    // The sidecar texts, handed to the first facts read alone: a sheet of RAW files holds a
    // text of kilobytes for each photo, which nothing needs once the facts are read.
    std::optional<QList<std::optional<QString>>> takeSidecars()
    {
        const std::scoped_lock guard(lock);
        return std::exchange(sidecars, std::nullopt);
    }
};

namespace {

// Process-wide queues, deliberately never destroyed: tearing them down at exit would wait
// for reads of sheets nobody looks at any more.
//
// Culling reads on memory cards: two files at a time across every open sheet, since a
// card reader serves one request well and many badly.
OperationQueue &cardMetadataReads()
{
    static auto *queue = new OperationQueue(QStringLiteral("korvelo.card-cull"), 2);
    return *queue;
}

// Facts reads on memory cards, two at a time, below the interface in priority.
OperationQueue &cardDetailReads()
{
    static auto *queue = new OperationQueue(QStringLiteral("korvelo.card-facts"), 2, 5);
    return *queue;
}

// Reads of local sheets: every processor.
OperationQueue &localReads()
{
    static auto *queue = new OperationQueue(QStringLiteral("korvelo.sheet-reads"), QThread::idealThreadCount());
    return *queue;
}

// Runs `work` for 0..count-1 as one task each on `queue` and waits for all of them, or
// for those the queue runs: at the program's end it drops the rest, and a dropped task
// counts as done when it is destroyed. The queue must outlive the call.
void runEach(OperationQueue &queue, qsizetype count, const std::function<void(qsizetype)> &work)
{
    if (count == 0)
        return;
    std::latch done(count);
    struct CountsDown
    {
        explicit CountsDown(std::latch &latch) : done(latch) {}
        ~CountsDown() { done.count_down(); }
        std::latch &done;
    };
    for (qsizetype index = 0; index < count; ++index)
        queue.add([&work, index, ended = std::make_shared<CountsDown>(done)] { work(index); });
    done.wait();
}

std::optional<QString> readUTF8(const QString &path)
{
    const SidecarFile::Contents sidecar = SidecarFile::read(path);
    return sidecar.error ? std::nullopt : TextDecoding::utf8(sidecar.bytes);
}

bool isRAWFile(const QString &path)
{
    return FileKinds::rawExtensions().contains(QFileInfo(path).suffix().toLower());
}

// Photos of one camera repeat its texts (maker, model, serial, lens, firmware and the
// names and many values of the extra facts): each text is kept once and shared, since a
// sheet holds tens of thousands of photos.
void shareRepeatedTexts(QList<std::optional<PhotoInfo>> &infos)
{
    QSet<QString> pool;
    const auto share = [&pool](QString &text) {
        if (text.isEmpty())
            return;
        const auto found = pool.constFind(text);
        if (found == pool.constEnd())
            pool.insert(text);
        else
            text = *found;
    };
    for (std::optional<PhotoInfo> &info : infos) {
        if (!info)
            continue;
        for (QString *text : {&info->make, &info->model, &info->serial, &info->lens, &info->firmware})
            share(*text);
        QMap<QString, QString> extra;
        for (auto it = info->extra.cbegin(); it != info->extra.cend(); ++it) {
            QString key = it.key();
            QString value = it.value();
            share(key);
            share(value);
            extra.insert(key, value);
        }
        info->extra = std::move(extra);
    }
}

// What a facts read needs, taken on the main thread.
struct FactsJob
{
    QStringList photos;
    QList<std::optional<QString>> sidecars; // RAW files only
    bool network = false;
    bool card = false;
    LibraryServices services;

    QList<std::optional<PhotoInfo>> run(const std::optional<QList<std::optional<QString>>> &firstSidecars) const
    {
        const bool reuse = firstSidecars && firstSidecars->size() == photos.size();
        QList<std::optional<PhotoInfo>> infos(photos.size());
        std::optional<PhotoInfo> *results = infos.data();
        const bool gentle = network || card;
        const ImageDecoders::RawSizeBatch rawSizes;
        auto read = [&](qsizetype index) {
            // Thumbnails and previews the user waits for go first on slow media.
            if (gentle)
                services.waitForQuietPictures();
            std::optional<QString> text;
            if (sidecars[index])
                text = reuse ? firstSidecars->at(index) : readUTF8(*sidecars[index]);
            results[index] = Library::readDetails(photos[index], text, services);
        };
        if (card) {
            runEach(cardDetailReads(), photos.size(), read);
        } else if (network) {
            OperationQueue queue(QStringLiteral("korvelo.network-facts"), 4, 5);
            runEach(queue, photos.size(), read);
        } else {
            runEach(localReads(), photos.size(), read);
        }
        shareRepeatedTexts(infos);
        return infos;
    }
};

} // namespace

Library::CullRead Library::readCullFields(const Photo &photo, const LibraryServices &services)
{
    CullRead read{photo, std::nullopt};
    const QString &path = photo.url();
    const bool embeds = services.embedsMetadata(path);
    std::optional<QString> text;
    if (embeds) {
        text = services.embeddedXMP(path);
    } else {
        text = readUTF8(photo.sidecar());
        read.sidecarText = text;
        // Until it has a sidecar, a file that carries a packet of its own shows that one.
        if (!text) {
            if (std::optional<QString> own = services.ownPacket(path); own && !QFileInfo::exists(photo.sidecar()))
                text = std::move(own);
        }
    }
    const QString xmp = text.value_or(QString());

    XMP::Fields fields = XMP::read(xmp, ColorClasses::current());
    // A RAW file without a sidecar shows the stars the camera stored, as its first sidecar
    // will; once a sidecar exists its rating wins, even 0.
    if (!embeds && !read.sidecarText && fields.rating == 0 && !photo.isVideo() && isRAWFile(path))
        fields.rating = CameraRating::read(path, true);
    read.photo.setRating(fields.rating);
    read.photo.setColorClass(fields.colorClass);
    read.photo.setTagged(fields.tagged);
    read.photo.setLocked((text && XMP::isLocked(xmp)) || ImmutableFlag::isSet(path));
    // Other embedded files carry their orientation in the file itself; a Photoshop
    // document keeps it in its XMP.
    if (!embeds || PSD::isPSD(path))
        read.photo.setOrientation(OrientationFiles::read(xmp));
    else
        read.photo.setOrientation(std::nullopt);
    read.photo.setCrop(Crop::read(xmp));
    return read;
}

PhotoInfo Library::readDetails(const QString &photo, const std::optional<QString> &sidecarText,
                               const LibraryServices &services)
{
    PhotoInfo info = PhotoInfo::read(photo);
    if (!sidecarText)
        return info;
    // A capture time corrected in the sidecar wins over the file's own.
    if (const std::optional<QDateTime> corrected = services.captureDate(*sidecarText)) {
        info.captureDate = corrected;
        info.subsecond.reset();
    }
    if (const std::optional<LibraryServices::Position> position = services.gps(*sidecarText)) {
        info.extra.insert(QStringLiteral("latitude"), QString::asprintf("%.6f", position->latitude));
        info.extra.insert(QStringLiteral("longitude"), QString::asprintf("%.6f", position->longitude));
    }
    return info;
}

bool Library::onCard()
{
    if (!m_onCard) {
        bool card = false;
        if (!m_folders.isEmpty()) {
            const QString volume = Volumes::shared().mountPoint(m_folders.first());
            card = !volume.isEmpty() && volume != QStringLiteral("/") && CardScanner::cardBase(volume).has_value();
        }
        m_onCard = card;
    }
    return *m_onCard;
}

bool Library::onNetwork()
{
    // The same judgement as the thumbnail cache's, so that a sheet counted as on a network
    // drive is one whose thumbnails the cache keeps.
    if (!m_onNetwork)
        m_onNetwork = !m_folders.isEmpty() && ThumbCache::isNetwork(m_folders.first());
    return *m_onNetwork;
}

void Library::loadMetadata()
{
    m_metadataRead = std::make_shared<MetadataRead>();
    const bool card = onCard();
    QThreadPool::globalInstance()->start(
        [photos = m_photos, card, services = m_services, read = m_metadataRead, library = weakSelf()] {
            QList<Photo> loaded = photos;
            loaded.detach();
            Photo *photoSlots = loaded.data();
            QList<std::optional<QString>> sidecars(photos.size());
            std::optional<QString> *sidecarSlots = sidecars.data();
            // Each photo has its own results, so the readers write without a lock.
            runEach(card ? cardMetadataReads() : localReads(), photos.size(), [&](qsizetype index) {
                CullRead cull = readCullFields(photos[index], services);
                photoSlots[index] = std::move(cull.photo);
                sidecarSlots[index] = std::move(cull.sidecarText);
            });
            read->finish(std::move(loaded), std::move(sidecars));
            MainThread::post([library] {
                if (const std::shared_ptr<Library> self = library.lock())
                    self->mergeMetadata();
            });
        },
        QThread::HighPriority);
}

void Library::mergeMetadata()
{
    if (m_metadataReady || !m_metadataRead)
        return;
    std::optional<QList<Photo>> loaded = m_metadataRead->takePhotos();
    // A result for another photo set is dropped.
    if (!loaded || loaded->size() != m_photos.size())
        return;
    m_photos = std::move(*loaded);
    m_metadataReady = true;
    m_order.refresh();
    if (onMetadataReady)
        onMetadataReady();
}

void Library::waitForMetadata()
{
    if (m_metadataRead)
        m_metadataRead->wait();
    mergeMetadata();
}

void Library::loadInfo(bool first)
{
    auto job = std::make_shared<FactsJob>();
    for (const Photo &photo : std::as_const(m_photos)) {
        job->photos.append(photo.url());
        job->sidecars.append(photo.isRAW() ? std::optional<QString>(photo.sidecar()) : std::nullopt);
    }
    job->network = onNetwork();
    job->card = onCard();
    job->services = m_services;
    const int priority = job->network || job->card ? QThread::LowPriority : QThread::HighPriority;

    auto start = [job, priority, library = weakSelf()](std::shared_ptr<MetadataRead> culling) {
        QThreadPool::globalInstance()->start(
            [job, library, culling] {
                QList<std::optional<PhotoInfo>> infos = job->run(culling ? culling->takeSidecars() : std::nullopt);
                MainThread::post([library, infos = std::move(infos)]() mutable {
                    if (const std::shared_ptr<Library> self = library.lock())
                        self->installFacts(std::move(infos));
                });
            },
            priority);
    };
    if (!first || !m_metadataRead) {
        start(nullptr);
        return;
    }
    // The first facts read reuses the sidecar texts of the culling read, so it starts when
    // that read ends instead of holding a thread while it waits.
    m_metadataRead->whenEnded([start, culling = m_metadataRead, library = weakSelf()] {
        if (!library.expired())
            start(culling);
    });
}

void Library::installFacts(QList<std::optional<PhotoInfo>> infos)
{
    if (onBeforeReorder)
        onBeforeReorder();
    m_infos = std::move(infos);
    if (m_order.sortsByTime())
        m_order.refresh();
    if (onInfoReady)
        onInfoReady();
}
