#pragma once

#include "KorveloCore/Metadata/EditingAids/SlideShowSettings.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

// The slide show: the chosen photos one at a time over the whole primary screen, black
// around each picture, with a line of template text under it. Keys and clicks step, Caps
// Lock pauses, "t", "+", "-" tag, "0"–"5" rate and "d" drops the photo from this show
// only. The next two pictures are rendered ahead on two worker threads, so a step shows a
// picture already made; only the pictures around the current one are kept. A step to a
// picture not made yet moves to the photo and its text line at once and keeps the picture
// on screen until a worker delivers the new one: the main thread never decodes a photo,
// so keys are answered while a 24-megapixel file is read.
//
// Thread: main thread; renders run on the show's own pool and hand back to the main thread.
class SlideShowController : public QWidget
{
    Q_OBJECT

public:
    using PhotoOf = std::function<Photo(int id)>;
    using ContextOf = std::function<Variables::Context(int id)>;
    // Renders a photo for the screen, a null image when it cannot; called on worker threads.
    using Render = std::function<QImage(const Photo &photo)>;

    // `ids` are the photos' positions in the caller's list, in playing order unless the
    // settings shuffle them. Nothing is shown until begin().
    SlideShowController(const QList<int> &ids, const SlideShowSettings &settings, PhotoOf photo,
                        ContextOf context, QWidget *parent = nullptr);
    ~SlideShowController() override;

    std::function<void(int id)> onTag;
    std::function<void(int id, int stars)> onRate;
    std::function<void()> onEnd;

    // The export engine's renderer at the screen's pixel size, unless a test sets its own.
    void setRender(Render render) { m_render = std::move(render); }
    const Render &renderer() const { return m_render; }

    void begin();
    void step(int delta);
    void end();

    QList<int> order() const { return m_order; }
    // The id of the slide the show is at (keys act on it; its picture shows once made); -1
    // once every photo is dropped.
    int current() const;
    QString line() const { return m_line; }
    // The picture on screen: the current photo's once delivered, until then the one before.
    QImage picture() const { return m_picture; }
    // Whether the current photo's picture is still being made. Its interval starts when it
    // arrives, so every slide stays up its full time.
    bool isWaiting() const { return m_waiting; }
    bool paused() const { return m_paused; }
    const QTimer &advance() const { return m_advance; }
    // The ids whose pictures are kept.
    QList<int> cached() const { return m_cache.keys(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showCurrent();
    void present(const QImage &picture);
    void schedule();
    void prefetch();
    void make(int id, int priority);
    void delivered(int id, const QImage &picture);
    // The ids at the positions before, at and two after the current one.
    QList<int> around() const;
    void keepAround();
    void drop();
    void character(const QString &text);
    int idAt(int position) const;

    QList<int> m_order;
    int m_k = 0;
    bool m_paused = false;
    SlideShowSettings m_settings;
    PhotoOf m_photo;
    ContextOf m_context;
    Render m_render;
    QHash<int, QImage> m_cache;
    // The ids a worker is rendering or about to: each picture is made once, however often
    // the show steps onto it meanwhile.
    QSet<int> m_making;
    bool m_waiting = false;
    QImage m_picture;
    QImage m_previous;
    qreal m_fade = 1;
    QString m_line;
    QTimer m_advance;
    QVariantAnimation m_fading;
    // Two renders at a time; the picture the screen waits for goes ahead of the prefetches,
    // and renders not yet started when the show ends are dropped.
    QThreadPool m_pool;
};
