#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <vector>

// JPEGs made by libjpeg for the engine's tests, in the layouts cameras and tools write,
// and read back to the tables and coefficients a decoder sees.
namespace SpaceSaverJpegs {

enum class Layout { s444, s420, s422, grey, cmyk, rgb };

struct Segment
{
    int marker; // 0xE0 + n for APPn, 0xFE for COM
    QByteArray payload;
};

struct Shape
{
    int width = 64;
    int height = 48;
    Layout layout = Layout::s420;
    int quality = 92;
    bool arithmetic = false;
    int restartRows = 0;
    bool jfif = true;
    bool adobe = false;
    QList<Segment> segments; // written after the headers, in order
};

// A natural-looking picture (smooth gradients, edges, noise) written with `shape`.
void write(const QString &path, const Shape &shape);
// `picture` written 4:4:4 with the rest of `shape`, at the picture's size.
void write(const QString &path, const Shape &shape, const QImage &picture);

struct Decoded
{
    std::vector<std::array<quint16, 64>> tables;    // per component, natural order
    std::vector<std::vector<std::array<short, 64>>> blocks; // per component, row by row
    bool progressive = false;
    QList<Segment> segments; // every APPn and COM, in file order
};
Decoded read(const QString &path);

// A camera-like JPEG at quality 98 (plenty for Space Saver to save unseen), `width` wide
// in 4:3, its folder made as needed. Returns the path.
QString writePhoto(const QString &path, Layout layout = Layout::s420, int width = 640);

// Rewrites the frame header's sampling factors (0xHV): libjpeg writes only whole ratios,
// yet reads any when it only reads coefficients.
void setSampling(const QString &path, int luma, int chroma);

// The whole file decodes to pixels without a warning.
bool decodesCleanly(const QString &path);

// The picture as interleaved linear-light RGB floats, as the quality metric takes it.
std::vector<float> linearRGB(const QImage &picture);
// The quality metric over two JPEGs of one size decoded whole, as a viewer shows them.
double wholePictureScore(const QString &original, const QString &changed);

} // namespace SpaceSaverJpegs
