#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// The weights of a TensorFlow.js model as its converter writes them: a manifest (JSON)
// lists groups of weight files beside it, and each group's tensors in the order their
// bytes follow one another across the group's files, each with its name, shape, type and
// quantisation.
namespace TfjsWeights {

struct Tensor
{
    QList<int> shape;
    std::vector<float> values; // row-major, the last dimension varying fastest
};

using Tensors = QHash<QString, Tensor>;

// Every tensor of the manifest at `manifestPath`, dequantised to floats; none when the
// manifest or one of its files is missing or unreadable, a group's files are shorter than
// its tensors, or a tensor's type or quantisation is one this reader does not know
// (32-bit floats, and floats quantised to 8 or 16 bits with a scale and minimum).
std::optional<Tensors> read(const QString &manifestPath);

} // namespace TfjsWeights
