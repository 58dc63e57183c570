#pragma once

#include <QByteArray>

#include <optional>

// Measures of single frames for the culling aids.
namespace FrameAnalyzer {

// The distance of two stored prints (FeaturePrint), or none when either is absent or is
// no print of the current format. Never fails.
std::optional<float> distance(const std::optional<QByteArray> &first, const std::optional<QByteArray> &second);

} // namespace FrameAnalyzer
