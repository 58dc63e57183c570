/*
 * Cuts faces out of the demo photos, shrinks them to a rising series of widths and pastes them
 * from left to right on one grey picture. Each face's box goes through the same scale and shift as
 * its pixels, so the reported boxes lie on the drawn faces.
 */
#include "tests/support/GroupBackRow.h"

#include <QPainter>
#include <QString>

#include <iterator>

namespace GroupBackRow {

namespace {

// The faces of the demo photos looking at the camera or a little away, as boxes in their
// own 1920-pixel-wide pixels (the network's boxes at that size).
struct DemoFace
{
    const char *photo;
    QRectF box;
};
// An entry's place in the table sets its drawn width and its line, so reordering changes the
// picture.
const DemoFace demoFaces[] = {
    {"sample1.jpg", {417, 399, 200, 201}}, {"sample1.jpg", {845, 462, 194, 194}}, {"sample1.jpg", {1487, 252, 163, 164}},
    {"sample2.jpg", {1455, 195, 199, 198}}, {"sample2.jpg", {891, 249, 197, 197}}, {"sample3.jpg", {1468, 330, 237, 237}},
    {"sample3.jpg", {590, 387, 204, 204}}, {"sample3.jpg", {1068, 266, 237, 237}}, {"sample4.jpg", {674, 126, 167, 167}},
    {"sample4.jpg", {985, 219, 199, 199}}, {"sample4.jpg", {1283, 208, 164, 164}}, {"sample5.jpg", {1403, 428, 235, 235}},
    {"sample5.jpg", {573, 464, 201, 201}}, {"sample5.jpg", {353, 920, 252, 252}}, {"sample5.jpg", {775, 162, 167, 167}},
    {"sample5.jpg", {1111, 255, 187, 187}}, {"sample6.jpg", {235, 530, 235, 235}}, {"sample6.jpg", {1469, 310, 246, 246}},
    {"sample6.jpg", {1144, 346, 241, 241}}, {"sample6.jpg", {657, 374, 254, 254}},
};
// picture() indexes the table up to `faces`; a shorter one would be read past its end.
static_assert(std::size(demoFaces) == faces);

constexpr double smallestWidth = 24;
constexpr double largestWidth = 40;

} // namespace

QImage picture(QList<QRectF> &drawn)
{
    QImage picture(2048, 1365, QImage::Format_RGB32);
    picture.fill(QColor(90, 90, 90));
    QPainter painter(&picture);
    double x = 40;
    for (int index = 0; index < faces; ++index) {
        const QImage photo(QStringLiteral(KORVELO_FACE_SAMPLES "/") + QLatin1String(demoFaces[index].photo));
        if (photo.isNull())
            return {};
        const QRectF box = demoFaces[index].box;
        // Widths rise evenly: index 0 gives 24, index 10 about 32.4, index 19 gives 40. The first
        // box, 200 wide, is thus scaled by 0.12.
        const double scale = (smallestWidth + (largestWidth - smallestWidth) * index / (faces - 1)) / box.width();
        const QRectF around = box.adjusted(-0.8 * box.width(), -0.8 * box.height(), 0.8 * box.width(), 1.6 * box.height()) & QRectF(photo.rect());
        const QImage piece = photo.copy(around.toAlignedRect()).scaled((around.size() * scale).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QPointF at(x, index % 2 ? 400 : 460);
        painter.drawImage(at, piece);
        // Measured from the clipped cut-out, so a face near its photo's edge still gets the right
        // box.
        drawn.append(QRectF(at + (box.topLeft() - around.topLeft()) * scale, box.size() * scale));
        x += piece.width();
    }
    return picture;
}

} // namespace GroupBackRow
