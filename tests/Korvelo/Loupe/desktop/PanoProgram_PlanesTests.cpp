#include "Korvelo/Loupe/QtOpenGL/PanoProgram.h"

#include "KorveloCore/Media360/MediaFile.h"
#include "KorveloCore/Media360/Quaternion.h"
#include "tests/Korvelo/Loupe/desktop/PanoProgramFixture.h"
#include "tests/support/OffscreenPanoProgram.h"
#include "tests/support/TestVideos.h"

#include <QFile>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <future>

// Pictures in 4:2:0 planes, drawn by the shader, against the same decoded frames turned
// into RGBA by libswscale, the way every other picture of the program is converted.
namespace {

// Colour steps the two ways may differ by: libswscale rounds in fixed point.
constexpr int tolerance = 3;

struct Read
{
    QImage rgba; // libswscale's
    YuvPlanes planes;
};

// A clip's first picture read both ways, off the main thread as the media layer wants;
// the planes outlive their file.
Read bothWays(const QString &path)
{
    return std::async(std::launch::async, [&] {
               Read read;
               const std::unique_ptr<MediaFile> file = MediaFile::open(path);
               if (!file)
                   return read;
               if (const std::optional<MediaFile::Picture> picture = file->nextPicture({0}))
                   read.rgba = picture->image;
               file->rewind(0);
               if (const std::optional<MediaFile::Picture> picture = file->nextPicture({0}, QSize(), MediaFile::Pixels::yuvWhereDecoded))
                   read.planes = picture->planes;
               return read;
           })
        .get();
}

// One frame of the picture, converted to 4:2:0 by ffmpeg in the matrix and range given and
// tagged with them, losslessly in H.264.
void h264(const QString &path, const QImage &picture, const QString &matrix, const QString &range)
{
    const QString png = path + QStringLiteral(".png");
    picture.save(png);
    const QString tag = matrix == QStringLiteral("bt709") ? QStringLiteral("bt709") : QStringLiteral("smpte170m");
    TestVideos::ffmpeg({"-i", png, "-vf", QStringLiteral("scale=out_color_matrix=%1:out_range=%2,format=yuv420p").arg(matrix, range),
                        "-colorspace", tag, "-color_range", range, "-c:v", "libx264", "-qp", "0", "-frames:v", "1", "-f", "mp4", path});
}

// Raw 4:2:0 planes of blocks that differ from each neighbour in every plane, `block`
// pixels a side (even), the last ones three: an odd picture's last colour pixels cover one
// column or row only. The block a pixel is in decides its luma and its colour pixel's
// values, so the picture is the same in every plane.
QByteArray blocks(QSize size, int block)
{
    const auto blockOf = [&](int at, int extent) { return at >= extent - 3 ? 1000 : at / block; };
    QByteArray bytes;
    for (int plane = 0; plane < 3; ++plane) {
        const int scale = plane == 0 ? 1 : 2;
        const QSize planeSize = plane == 0 ? size : QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
        const int steps[3][2] = {{37, 71}, {53, 29}, {89, 17}};
        for (int y = 0; y < planeSize.height(); ++y) {
            for (int x = 0; x < planeSize.width(); ++x) {
                const int bx = blockOf(x * scale, size.width());
                const int by = blockOf(y * scale, size.height());
                bytes.append(char(16 + (bx * steps[plane][0] + by * steps[plane][1]) % 220));
            }
        }
    }
    return bytes;
}

struct PixelGl : OffscreenPanoProgram
{

    // The colour drawn for the centre of the picture's pixel (x, y), a panorama looked at
    // straight through it.
    QColor drawnAt(QSize picture, int x, int y)
    {
        const float longitude = ((float(x) + 0.5f) / float(picture.width()) - 0.5f) * Quaternion::twoPi;
        const float latitude = ((float(y) + 0.5f) / float(picture.height()) - 0.5f) * Quaternion::pi;
        const glm::vec3 ray(std::sin(longitude) * std::cos(latitude), std::sin(latitude), std::cos(longitude) * std::cos(latitude));
        const glm::mat3 along(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), ray);
        QOpenGLFramebufferObject target(QSize(1, 1));
        target.bind();
        program->draw(PanoParameters::make(PanoRig::Equirect{}, along, 75, 1), QSize(1, 1));
        target.release();
        return target.toImage().pixelColor(0, 0);
    }
};

int difference(QColor a, QColor b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

class PanoProgramPlanesTest : public PanoProgramFixture<PixelGl>
{
protected:
    QTemporaryDir dir;
};

} // namespace

// Plain colours through both matrices and both ranges come out as libswscale makes them,
// which is near the colours put in.
TEST_F(PanoProgramPlanesTest, ColoursAgreeWithTheRgbaConversion)
{
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::black, Qt::white, QColor(128, 128, 128), QColor(250, 220, 20),
                                QColor(224, 172, 140)};
    constexpr int band = 16;
    QImage bands(band * int(colours.size()), band, QImage::Format_RGB888);
    for (qsizetype i = 0; i < colours.size(); ++i) {
        for (int y = 0; y < band; ++y) {
            for (int x = 0; x < band; ++x)
                bands.setPixelColor(int(i) * band + x, y, colours[i]);
        }
    }
    struct Row
    {
        QString matrix;
        QString range;
        YuvPlanes::Matrix expected;
    };
    const Row rows[] = {{"bt601", "tv", YuvPlanes::Matrix::bt601},
                        {"bt601", "pc", YuvPlanes::Matrix::bt601},
                        {"bt709", "tv", YuvPlanes::Matrix::bt709},
                        {"bt709", "pc", YuvPlanes::Matrix::bt709}};
    for (const Row &row : rows) {
        SCOPED_TRACE((row.matrix + " " + row.range).toStdString());
        const QString path = dir.filePath(row.matrix + row.range + ".mp4");
        h264(path, bands, row.matrix, row.range);
        const Read read = bothWays(path);
        ASSERT_FALSE(read.rgba.isNull());
        ASSERT_FALSE(read.planes.isNull());
        EXPECT_EQ(read.planes.matrix(), row.expected);
        EXPECT_EQ(read.planes.fullRange(), row.range == QStringLiteral("pc"));
        gl.program->setPicture(0, read.planes);
        for (qsizetype i = 0; i < colours.size(); ++i) {
            const int x = int(i) * band + band / 2;
            const QColor reference = read.rgba.pixelColor(x, band / 2);
            const QColor drawn = gl.drawnAt(bands.size(), x, band / 2);
            EXPECT_LE(difference(drawn, reference), tolerance) << colours[i].name().toStdString() << " drawn " << drawn.name().toStdString()
                                                               << ", libswscale " << reference.name().toStdString();
            EXPECT_LE(difference(reference, colours[i]), 6) << colours[i].name().toStdString();
        }
    }
}

// Every pixel lands where libswscale puts it: planes whose rows are padded past the
// picture, and odd pictures whose last column and row have colour pixels of their own,
// stored one row right after the other.
TEST_F(PanoProgramPlanesTest, PlanesArePlacedAsTheRgbaConversionPlacesThem)
{
    struct Row
    {
        const char *name;
        QSize size;
        QStringList encoding; // after the input
        int step;             // the pixels compared, every step-th of a row and column
    };
    const Row rows[] = {
        {"padded rows", QSize(200, 120), {"-c:v", "libx264", "-qp", "0", "-f", "mp4"}, 7},
        {"odd sizes", QSize(37, 19), {"-c:v", "rawvideo", "-f", "nut"}, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(QString::fromLatin1(row.name) + ".clip");
        QFile raw(path + ".yuv");
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(blocks(row.size, 6));
        raw.close();
        const QString size = QStringLiteral("%1x%2").arg(row.size.width()).arg(row.size.height());
        TestVideos::ffmpeg(QStringList{"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-i", raw.fileName()} + row.encoding + QStringList{path});
        const Read read = bothWays(path);
        ASSERT_FALSE(read.rgba.isNull());
        ASSERT_FALSE(read.planes.isNull());
        ASSERT_EQ(read.planes.size(), row.size);
        if (row.step > 1) {
            EXPECT_GT(read.planes.plane(0).stride, row.size.width());
        } else {
            EXPECT_EQ(read.planes.plane(1).stride, (row.size.width() + 1) / 2);
        }
        gl.program->setPicture(0, read.planes);
        EXPECT_EQ(gl.program->pictureSize(0), row.size);
        QList<int> columns;
        for (int x = 0; x < row.size.width(); x += row.step)
            columns.append(x);
        columns.append(row.size.width() - 1);
        QList<int> lines;
        for (int y = 0; y < row.size.height(); y += row.step)
            lines.append(y);
        lines.append(row.size.height() - 1);
        int compared = 0;
        bool cornerCompared = false; // the last column's and row's own colour pixel
        for (const int y : lines) {
            for (const int x : columns) {
                // libswscale blends the colour differences of neighbours where a block ends
                // in some pictures, the shader never: only pixels whose neighbours agree
                // are compared.
                const QColor reference = read.rgba.pixelColor(x, y);
                const auto agrees = [&](int nx, int ny) {
                    return nx < 0 || ny < 0 || nx >= row.size.width() || ny >= row.size.height()
                           || difference(read.rgba.pixelColor(nx, ny), reference) <= tolerance;
                };
                if (!agrees(x - 1, y) || !agrees(x + 1, y) || !agrees(x, y - 1) || !agrees(x, y + 1))
                    continue;
                const QColor drawn = gl.drawnAt(row.size, x, y);
                EXPECT_LE(difference(drawn, reference), tolerance)
                    << x << "," << y << " drawn " << drawn.name().toStdString() << ", libswscale " << reference.name().toStdString();
                ++compared;
                cornerCompared = cornerCompared || (x + 1 == row.size.width() && y + 1 == row.size.height());
            }
        }
        EXPECT_GT(compared, int(columns.size() * lines.size()) / 5);
        EXPECT_TRUE(cornerCompared);
    }
}

// A picture in planes larger than OpenGL's largest texture is shrunk, each plane to fit,
// and still drawn whole.
TEST_F(PanoProgramPlanesTest, PlanesBeyondTheTextureLimitAreShrunk)
{
    const int largest = gl.program->largestTexture();
    ASSERT_GT(largest, 0);
    // Full-range BT.601 red on the left half, blue on the right, twice as wide as a texture
    // can be.
    const QSize size(2 * largest, 2);
    const QSize chroma(largest, 1);
    auto bytes = std::make_shared<std::array<QByteArray, 3>>();
    const auto fill = [&](int plane, QSize planeSize, int left, int right) {
        QByteArray &b = (*bytes)[size_t(plane)];
        b.resize(qsizetype(planeSize.width()) * planeSize.height());
        for (int y = 0; y < planeSize.height(); ++y) {
            for (int x = 0; x < planeSize.width(); ++x)
                b[qsizetype(y) * planeSize.width() + x] = char(x < planeSize.width() / 2 ? left : right);
        }
    };
    fill(0, size, 76, 29);
    fill(1, chroma, 85, 255);
    fill(2, chroma, 255, 107);
    const auto plane = [&](int index, QSize planeSize) {
        return YuvPlanes::Plane{reinterpret_cast<const uchar *>((*bytes)[size_t(index)].constData()), planeSize.width()};
    };
    gl.program->setPicture(0, YuvPlanes(size, {plane(0, size), plane(1, chroma), plane(2, chroma)}, YuvPlanes::Matrix::bt601, true, bytes));
    EXPECT_EQ(gl.program->pictureSize(0), QSize(largest, 1));
    const QColor left = gl.drawnAt(size, largest / 2, 0);
    const QColor right = gl.drawnAt(size, largest + largest / 2, 0);
    EXPECT_LE(difference(left, QColor(255, 0, 0)), tolerance) << left.name().toStdString();
    EXPECT_LE(difference(right, QColor(0, 0, 255)), tolerance) << right.name().toStdString();
}
