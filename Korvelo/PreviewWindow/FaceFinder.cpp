/*
 * Finds the faces in a photo off the caller's thread and remembers recent results by url. find()
 * answers at once from the cache, joins a search already under way, or queues a new one, whose
 * result returns through qApp's event loop to deliver(). The cache, its order and the waiting
 * callbacks are touched outside the queued work, so they need no lock as long as find() is called
 * on qApp's thread. crop() and face() work on the results, whose boxes are fractions of the
 * picture counted from the bottom.
 */
#include "Korvelo/PreviewWindow/FaceFinder.h"

#include "KorveloCore/Previews/Preview.h"
#include "Platform/Threads/OperationQueue.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr int searchPixels = 2048;

// Runs on the queue. No value means the picture could not be loaded; a picture without faces gives
// a Found with an empty list.
std::optional<FaceFinder::Found> search(const QString &url, const FaceFinder::Identify &identify)
{
    const QImage picture = Preview::load(url, searchPixels);
    if (picture.isNull())
        return std::nullopt;
    FaceFinder::Found found{{}, picture};
    for (const IdentifiedFace &face : identify(picture))
        if (face.box.width() * face.box.height() >= FaceFinder::smallestArea)
            found.faces.append(face);
    return found;
}

} // namespace

FaceFinder::FaceFinder(Identify identify, Match match)
    : m_identify(std::move(identify))
    , m_match(std::move(match))
    , m_queue(std::make_unique<OperationQueue>(QStringLiteral("faces"), 3))
{
}

FaceFinder::~FaceFinder() = default;

std::optional<FaceFinder::Found> FaceFinder::cached(const QString &url) const
{
    const auto found = m_cache.find(url);
    if (found == m_cache.end())
        return std::nullopt;
    return found.value();
}

// A cached result calls done before find() returns, any other later, so callers must cope with
// both.
void FaceFinder::find(const QString &url, std::function<void(const Found &)> done)
{
    if (const std::optional<Found> hit = cached(url)) {
        done(*hit);
        return;
    }
    // One search serves everyone who asks for the url meanwhile, which also keeps it from entering
    // m_order twice.
    const auto waiting = m_pending.find(url);
    if (waiting != m_pending.end()) {
        waiting->append(std::move(done));
        return;
    }
    m_pending.insert(url, {std::move(done)});
    // The finder may be gone when the search ends, so this is checked before the finder is used.
    // The work gets its own copy of m_identify for the same reason.
    std::weak_ptr<int> alive = m_alive;
    m_queue->add([this, alive, url, identify = m_identify] {
        std::optional<Found> found = search(url, identify);
        QMetaObject::invokeMethod(
            qApp,
            [this, alive, url, found = std::move(found)] {
                if (alive.lock())
                    deliver(url, found);
            },
            Qt::QueuedConnection);
    });
}

void FaceFinder::deliver(const QString &url, const std::optional<Found> &found)
{
    // Taken out first, so a callback may call find() again. After a failed load the callbacks are
    // dropped and nothing is cached, so a later find() tries afresh.
    const QList<std::function<void(const Found &)>> callbacks = m_pending.take(url);
    if (!found)
        return;
    m_cache.insert(url, *found);
    m_order.append(url);
    // The photo found longest ago goes, however often it was asked for since.
    if (m_order.size() > keep)
        m_cache.remove(m_order.takeFirst());
    for (const auto &callback : callbacks)
        callback(*found);
}

QImage FaceFinder::crop(const QImage &image, const QRectF &box)
{
    const double w = image.width();
    const double h = image.height();
    // The longer side in pixels sets the square: a box 0.1 by 0.2 of a 1000 by 800 picture is 100
    // by 160, giving a side of 304.
    const double side = std::max(box.width() * w, box.height() * h) * 1.9;
    // Boxes count from the bottom, the picture's rows from the top.
    const QPointF centre(box.center().x() * w, (1 - box.center().y()) * h);
    const QRectF square(centre.x() - side / 2, centre.y() - side / 2, side, side);
    // Rounds outwards to whole pixels; the 1 is taken off because QRect's corner points are
    // inclusive.
    const QRect whole(QPoint(int(std::floor(square.left())), int(std::floor(square.top()))),
                      QPoint(int(std::ceil(square.right())) - 1, int(std::ceil(square.bottom())) - 1));
    // At the picture's edge the cut is smaller and no longer square; a box wholly outside gives a
    // null image.
    const QRect cut = whole.intersected(image.rect());
    if (cut.isEmpty())
        return {};
    return image.copy(cut);
}

std::optional<IdentifiedFace> FaceFinder::face(QPointF point, const QList<IdentifiedFace> &faces)
{
    std::optional<IdentifiedFace> best;
    double bestDistance = 0;
    for (const IdentifiedFace &candidate : faces) {
        const QRectF &box = candidate.box;
        // Each box reaches 0.6 of its size further on every side, so a width of 0.1 becomes 0.22
        // and a near miss still counts.
        const QRectF reach = box.adjusted(-0.6 * box.width(), -0.6 * box.height(), 0.6 * box.width(),
                                          0.6 * box.height());
        if (!reach.contains(point))
            continue;
        const double distance = std::hypot(point.x() - box.center().x(), point.y() - box.center().y());
        // Where reaches overlap the nearest centre wins, and on a tie the earlier face stays.
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
