#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <functional>

// Pixmaps of symbols, each made once for its name, size, tint and device ratio and kept
// for the program's life: the bars and rows ask for the same few again and again (the
// first window alone 17 times for 7), and making one reads and draws a picture.
//
// Thread: one thread at a time; a launch's warm-up hands it on to the main thread.
class TintedPixmaps
{
public:
    // The pixmap made for these, made by `make` on the first call.
    QPixmap get(const QString &name, QSizeF size, const QColor &tint, qreal ratio, const std::function<QPixmap()> &make);

private:
    QHash<QString, QPixmap> m_made;
};
