#pragma once

#include <QImage>

// The EXIF orientation of a photo as a left-to-right mirror followed by clockwise quarter
// turns, so orientations compose and invert with plain arithmetic instead of tables.
// A value type; every operation is pure and may run on any thread.
class Orientation
{
public:
    Orientation() = default;
    // Keeps `turns` modulo 4.
    Orientation(int turns, bool mirrored);
    // EXIF numbers 2 to 8; any other number (1, 0, negative, 9...) is upright.
    static Orientation fromExif(qint64 exif);

    int turns() const { return m_turns; }
    bool isMirrored() const { return m_mirrored; }
    int exif() const;

    // Width and height trade places when the picture is shown this way.
    bool swapsSides() const { return (m_turns & 1) != 0; }
    Orientation rotated(bool clockwise) const;
    Orientation mirroredHorizontally() const;
    Orientation mirroredVertically() const;
    Orientation inverse() const;
    // The change that turns a picture shown in this orientation into the same picture
    // shown in `other`.
    Orientation to(Orientation other) const;

    // The image drawn in this orientation (the mirror acts first); the image itself when
    // upright. The result is 32-bit premultiplied ARGB and keeps the image's colour space.
    QImage apply(const QImage &image) const;
    // The rectangle of a picture of `stored` size that `apply` turns into `shown`.
    QRect storedRect(const QRect &shown, QSize stored) const;

    friend bool operator==(Orientation a, Orientation b) = default;

private:
    int m_turns = 0;
    bool m_mirrored = false;
};
