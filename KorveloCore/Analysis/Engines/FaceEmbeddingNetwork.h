#pragma once

#include <QImage>
#include <QList>

#include <optional>

// The face-embedding network (a residual network of 29 convolutions giving 128 values,
// trained on aligned faces of 150 pixels), read from its TensorFlow.js weights and built
// layer by layer in OpenCV's DNN, inside the analysis module (LazyModule).
//
// The weights are read once per process: the manifest "KV_SFACE" names, else
// "Models/face_recognition_model-weights_manifest.json" beside the running program or in
// one of its five nearest parent folders, with the weight file the manifest names beside
// it. Missing, truncated or wrongly shaped weights leave the network unavailable.
namespace FaceEmbeddingNetwork {

// The side of the square, aligned face the network takes.
inline constexpr int inputSide = 150;

// Whether the weights were found, read and make the network.
bool available();

// The network's 128 values for a face aligned on a picture of inputSide × inputSide
// pixels, made unit length and less the centre of the faces the network was seen to give
// (not normalised again); none without the network, for a picture of another size, or
// when the network fails.
std::optional<QList<float>> embedding(const QImage &aligned);
// The same for several faces, each in its place, in one run of the network.
QList<std::optional<QList<float>>> embeddings(const QList<QImage> &aligned);

} // namespace FaceEmbeddingNetwork
