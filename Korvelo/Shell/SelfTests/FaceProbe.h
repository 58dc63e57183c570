#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

// The one-shot face check of "--facecheck <image>": loads the image at most 2048 pixels
// on its long side, runs face identification on it and prints one line such as
// "SFace loaded: true; faces 2, with embedding 2; 153 ms". The exit status says whether
// the identification model loaded (0) or not (1), whatever the faces. It runs before
// any application object exists, and reads or writes no setting.
namespace FaceProbe {

// One face as the face engine reports it: where it is, in fractions of the image from
// the top left, and its identification embedding when one could be computed.
struct Face
{
    QRectF box;
    std::optional<QList<float>> embedding;
};

// What the probe needs of the face engine. `available` is read after `identify` ran,
// since the engine loads its model on first use.
struct Engine
{
    std::function<QList<Face>(const QImage &image)> identify;
    std::function<bool()> available;
};

// The face engine of this build: FaceID's faces, found by the face detector, and its
// embedding network.
Engine standardEngine();

// The printed line, without its newline.
QString line(bool loaded, qsizetype faces, qsizetype withEmbedding, qint64 milliseconds);

// Probes `path` (an unreadable file gives no faces), prints the line on standard output
// and gives the exit status.
int run(const QString &path, const Engine &engine);

} // namespace FaceProbe
