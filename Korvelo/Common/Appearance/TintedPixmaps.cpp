/*
 * Answers repeated requests for a pixmap from a hash, calling the maker only on a miss.
 */
#include "Korvelo/Common/Appearance/TintedPixmaps.h"

QPixmap TintedPixmaps::get(const QString &name, QSizeF size, const QColor &tint, qreal ratio,
                           const std::function<QPixmap()> &make)
{
    // `rgba()` includes alpha, so tints differing only in opacity get separate entries.
    const QString key =
        QStringLiteral("%1|%2x%3|%4|%5").arg(name).arg(size.width()).arg(size.height()).arg(tint.rgba()).arg(ratio);
    if (const auto found = m_made.constFind(key); found != m_made.constEnd())
        return *found;
    const QPixmap made = make();
    m_made.insert(key, made);
    return made;
}
