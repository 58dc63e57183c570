#pragma once

#include <QByteArrayView>
#include <QList>

// GoPro's key-length-value metadata, as its cameras write it into each sample of the
// "gpmd" track: items of a four-character key, a value type, a structure size and a repeat
// count, nested inside one another. Pure and bounds-checked: a damaged sample gives fewer
// values, never a read past its bytes. Any thread.
namespace GPMF {

// Appends to `found` every sample of the items keyed `key` in [start, end) of `data`, at
// any depth, each value divided by the "SCAL" read before it on its own level (by its own
// divisor when there is one a value, else by the first; by 1 without one).
void walk(QByteArrayView data, qsizetype start, qsizetype end, QByteArrayView key, QList<QList<float>> &found);

} // namespace GPMF
