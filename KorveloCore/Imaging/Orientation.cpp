#include "KorveloCore/Imaging/Orientation.h"

#include <QTransform>

namespace {

struct ExifShape
{
    int turns;
    bool mirrored;
};

// Indexed by EXIF number; index 0 stands for every number outside 1...8.
constexpr ExifShape exifShapes[] = {
    {0, false}, {0, false}, {0, true}, {2, false}, {2, true}, {3, true}, {1, false}, {1, true}, {3, false},
};

} // namespace

Orientation::Orientation(int turns, bool mirrored)
    : m_turns(turns & 3)
    , m_mirrored(mirrored)
{
}

Orientation Orientation::fromExif(qint64 exif)
{
    const ExifShape shape = exifShapes[exif >= 2 && exif <= 8 ? exif : 0];
    return Orientation(shape.turns, shape.mirrored);
}

int Orientation::exif() const
{
    for (int number = 1; number <= 8; ++number) {
        if (exifShapes[number].turns == m_turns && exifShapes[number].mirrored == m_mirrored)
            return number;
    }
    return 1; // unreachable: the eight shapes cover every (turns, mirrored) pair
}

Orientation Orientation::rotated(bool clockwise) const
{
    return Orientation(m_turns + (clockwise ? 1 : 3), m_mirrored);
}

Orientation Orientation::mirroredHorizontally() const
{
    return Orientation(4 - m_turns, !m_mirrored);
}

Orientation Orientation::mirroredVertically() const
{
    return Orientation(4 - m_turns + 2, !m_mirrored);
}

Orientation Orientation::inverse() const
{
    // A mirrored orientation is its own inverse: the mirror undoes the turns' direction.
    return m_mirrored ? *this : Orientation(4 - m_turns, false);
}

Orientation Orientation::to(Orientation other) const
{
    const Orientation undo = inverse();
    const int turns = other.m_turns + (other.m_mirrored ? -undo.m_turns : undo.m_turns);
    return Orientation((turns % 4 + 4) % 4, m_mirrored != other.m_mirrored);
}

QImage Orientation::apply(const QImage &image) const
{
    if (m_turns == 0 && !m_mirrored)
        return image;
    // An RGB32 picture (a decoder's) is turned as it is and its result taken as opaque
    // premultiplied pixels, whose bits they already are: converting first would copy a
    // full-size photo once more.
    const bool opaque = image.format() == QImage::Format_RGB32;
    QImage source = opaque ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return image;
    if (m_mirrored)
        source.mirror(true, false);
    QImage turned = m_turns == 0 ? source : source.transformed(QTransform().rotate(90.0 * m_turns));
    if (turned.isNull())
        return image;
    if (opaque)
        turned.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return turned;
}

QRect Orientation::storedRect(const QRect &shown, QSize stored) const
{
    // Where `apply` takes each point of the stored picture, as edges of pixels: the mirror
    // first, then each quarter turn clockwise about the picture's corner, moved back into
    // view.
    QTransform place;
    QSizeF size(stored);
    if (m_mirrored)
        place *= QTransform(-1, 0, 0, 1, size.width(), 0);
    for (int turn = 0; turn < m_turns; ++turn) {
        place *= QTransform(0, 1, -1, 0, size.height(), 0);
        size.transpose();
    }
    return place.inverted().mapRect(QRectF(shown)).toAlignedRect();
}
