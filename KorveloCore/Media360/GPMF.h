#pragma once

#include <QByteArrayView>

#include <functional>
#include <span>

// GoPro's key-length-value metadata, as its cameras write it into each sample of the
// "gpmd" track: items of a four-character key, a value type, a structure size and a repeat
// count, nested inside one another. Pure and bounds-checked: a damaged sample gives fewer
// values, never a read past its bytes. Any thread.
namespace GPMF {

// Takes one sample's values; they last only for the call.
using SampleSink = std::function<void(std::span<const float> values)>;

// Hands `sink` every sample of the items keyed `key` in [start, end) of `data`, in order, at
// any depth, each value divided by the "SCAL" read before it on its own level (by its own
// divisor when there is one a value, else by the first; by 1 without one). A motion track
// holds hundreds of thousands of samples: none is kept here.
void walk(QByteArrayView data, qsizetype start, qsizetype end, QByteArrayView key, const SampleSink &sink);

} // namespace GPMF
