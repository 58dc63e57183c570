#pragma once

#include "KorveloCore/Analysis/IdentifiedFace.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OperationQueue;

// Finds the faces of one photo off the main thread for the preview (zooming onto a face,
// following it from photo to photo, the face strip), keeps the last 40 results, and lets
// every caller asking for a photo while it is being searched share that one search.
//
// Thread: every member on the main thread; searches run on the finder's own queue, at
// most three photos at a time, and answer on the main thread.
class FaceFinder
{
public:
    // The faces of one photo, with the picture (at most 2048 pixels long) they were found in.
    struct Found
    {
        QList<IdentifiedFace> faces;
        QImage image;
    };

    // Finds and identifies the faces of a picture; called on the finder's queue, so it
    // must be safe on any thread.
    using Identify = std::function<QList<IdentifiedFace>(const QImage &picture)>;

    // The index among `faces` of the same person's face as `face`, or none; any thread.
    using Match = std::function<std::optional<int>(const IdentifiedFace &face, const QList<IdentifiedFace> &faces)>;

    // Until the face engine is built in, a finder sees no faces and matches none.
    static QList<IdentifiedFace> noFaces(const QImage &) { return {}; }
    static std::optional<int> noMatch(const IdentifiedFace &, const QList<IdentifiedFace> &) { return std::nullopt; }

    explicit FaceFinder(Identify identify = noFaces, Match match = noMatch);
    ~FaceFinder();
    FaceFinder(const FaceFinder &) = delete;
    FaceFinder &operator=(const FaceFinder &) = delete;

    // How many results are kept.
    static constexpr int keep = 40;
    // Faces smaller than this share of the picture are too small to matter.
    static constexpr double smallestArea = 0.0001;

    // The result already found for the photo; no search, no side effects.
    std::optional<Found> cached(const QString &url) const;
    // Gives the photo's faces to `done` on the main thread: at once, before returning, when
    // cached; else after the (shared) search. A photo whose picture can't be read never
    // calls back, and the next find() searches again.
    void find(const QString &url, std::function<void(const Found &)> done);
    // The same person's face among another photo's faces.
    std::optional<int> match(const IdentifiedFace &face, const QList<IdentifiedFace> &faces) const
    {
        return m_match(face, faces);
    }
    // Whether a search for the photo is under way.
    bool isSearching(const QString &url) const { return m_pending.contains(url); }

    // A square cut around a face, 1.9 times its larger side, clipped to the picture (so not
    // square near an edge); null when it misses the picture.
    static QImage crop(const QImage &image, const QRectF &box);
    // The face a point falls on (in the boxes' fractions): boxes widened by 0.6 of their
    // size on every side, the nearest centre winning, the earlier face on a tie.
    static std::optional<IdentifiedFace> face(QPointF point, const QList<IdentifiedFace> &faces);

private:
    void deliver(const QString &url, const std::optional<Found> &found);

    Identify m_identify;
    Match m_match;
    QHash<QString, Found> m_cache;
    QList<QString> m_order; // the URLs of m_cache, oldest first
    QHash<QString, QList<std::function<void(const Found &)>>> m_pending;
    // Lets a search's answer that arrives after the finder is gone be dropped.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<OperationQueue> m_queue;
};
