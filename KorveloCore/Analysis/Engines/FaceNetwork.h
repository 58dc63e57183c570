#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

// The face-finding network over OpenCV's DNN, inside the analysis module (LazyModule):
// the whole picture searched at three sizes, and closer where it may hold faces too small
// for them; every box the network scores high enough.
// FaceDetector makes faces of them.
namespace FaceNetwork {

struct Candidate
{
    float score = 0;
    QRectF box; // picture pixels
    // Where the network itself puts the two eyes, the nose tip and the mouth's centre;
    // picture pixels.
    QList<QPointF> points;
};

// Whether the network's model was found and loads.
bool available();
// The candidates at or above `minScore`, unsorted and overlapping; none when the network
// is missing or fails.
QList<Candidate> candidates(const QImage &picture, float minScore);

} // namespace FaceNetwork
