#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <functional>

// Pictures held as images elsewhere (the image pipeline), each turned into a pixmap once
// for painting instead of on every paint. An entry remembers the cache key of the image it
// was made from, so a replaced or dropped image never gives its old pixmap.
//
// Thread: main thread only (pixmaps).
class ImagePixmaps
{
public:
    // The pixmap of `image`, kept for `path`, at `ratio`; made now when the image or the
    // ratio changed since the last call.
    QPixmap pixmap(const QString &path, const QImage &image, qreal ratio);
    void forget(const QString &path) { m_entries.remove(path); }
    void clear() { m_entries.clear(); }

    // `image` in the layout a pixmap keeps it in, so that pixmap() shares its pixels
    // instead of scanning and converting them on the main thread: opaque pictures as RGB32,
    // the others as premultiplied ARGB32. For the threads that make the images.
    static QImage prepared(QImage image);
    // The same for a premultiplied picture made from one without alpha (a change of colours
    // keeps every pixel opaque), with no pixel looked at.
    static QImage preparedOpaque(QImage premultiplied);

    // With more than `limit` entries, drops those whose image `current` no longer gives.
    // The holder of the images trims them without telling; the limit's slack keeps this
    // sweep off the path of every conversion.
    void prune(qsizetype limit, const std::function<QImage(const QString &)> &current);

private:
    struct Entry
    {
        qint64 image = 0;
        QPixmap pixmap;
    };
    QHash<QString, Entry> m_entries;
};
