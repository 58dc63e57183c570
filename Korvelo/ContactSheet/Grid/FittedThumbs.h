#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QThreadPool>

#include <optional>

// Thumbnails scaled down to the size their cells show them at, by item. Scaling every
// cell on every frame, or scaling a whole new screen of cells on the main thread, would make
// a scroll stutter; so a missing fitted copy is made on a worker while the cell is drawn
// from the full thumbnail with a quick scale, and `ready` asks for the cell again.
//
// Queue policy: newest wins, in request order. Requests wait here and reach the workers'
// pool only a few at a time, so a frame that asks for a whole new screen does not pay for
// handing every cell to a thread (each hand-over may wake one). dropQueued() forgets fittings that have not started (the grid calls it
// when the view scrolls, so work goes to the cells now in view); running ones finish and are
// kept if they still match.
//
// Thread: main thread only; workers see copies of images only.
class FittedThumbs : public QObject
{
    Q_OBJECT

public:
    explicit FittedThumbs(QObject *parent = nullptr);
    // Waits for running fittings; their results are dropped.
    ~FittedThumbs() override;

    // The fitted copy of `thumbnail` at `target` device pixels when it is made; otherwise
    // none, and a fitting is queued.
    std::optional<QPixmap> fitted(int item, const QPixmap &thumbnail, QSize target, qreal ratio);
    // Forgets every copy (the items stand for other photos, or the cell size changed).
    void clear();
    void forget(int item);
    void dropQueued();
    // Whether every fitting handed to the workers has come back to the main thread (a
    // barrier for whoever must know that no result of earlier requests is still to come).
    bool isIdle() const { return m_running == 0; }

signals:
    // A fitted copy of the item's thumbnail is ready. Main thread.
    void ready(int item);

private:
    struct Entry
    {
        qint64 source; // the thumbnail's cache key
        QPixmap pixmap;
    };
    struct Job
    {
        qint64 source;
        QSize target;
        quint64 generation;
        qreal ratio;
    };
    struct Request
    {
        Job job;
        QPixmap thumbnail; // turned into an image only when a worker takes the job
    };

    void startWaiting();
    void accept(int item, const Job &job, QImage image);

    QCache<int, Entry> m_fitted;
    QHash<int, Request> m_queued; // waiting or running, by item
    QList<int> m_waiting;     // items of m_queued no worker has taken yet, oldest first
    int m_running = 0;
    quint64 m_generation = 0; // raised by clear(): older results are dropped
    QThreadPool m_workers;
};
