#pragma once

#include <QImage>
#include <QString>

#include <optional>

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

    // ---- where orientations are kept (Orientation_Files.cpp) ----
    // The EXIF orientation a file carries, 1 when it has none: a Photoshop document's from
    // its XMP, any other file's from its image properties. Never fails.
    static qint64 ofFile(const QString &path);
    // tiff:Orientation of XMP text as a decimal integer (optional sign, any value); none
    // when the property is missing or is no integer.
    static std::optional<qint64> read(const QString &xmp);
    // The text with tiff:Orientation set to the number, or removed when there is none.
    static QString patch(const QString &xmp, std::optional<qint64> exif);

    // ---- the orientation written into photo files (Orientation_Write.cpp) ----
    // Writes EXIF orientation `exif` (1 to 8) into a JPEG, TIFF, HEIF or Photoshop file
    // whose metadata lives inside: only the bytes that hold it change, or the smallest
    // structure that can hold it is added, and tiff:Orientation in the embedded XMP
    // follows. Goes through a hidden ".kv-rot-" temporary that must read back with the
    // new orientation and the same image data before it replaces the photo. Takes
    // XMP::fileLock(). Throws XMP::WriteError: wouldBreakFile for a number outside 1 to 8
    // and a file this can't patch safely, signedFile for a file with Content Credentials
    // (whatever the settings say), and the file errors.
    static void writeEmbedded(const QString &path, qint64 exif);

    friend bool operator==(Orientation a, Orientation b) = default;

private:
    int m_turns = 0;
    bool m_mirrored = false;
};
