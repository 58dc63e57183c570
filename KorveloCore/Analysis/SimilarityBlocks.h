#pragma once

#include <QList>

#include <functional>
#include <optional>

// Cosine similarities of many unit rows against many others without holding the whole
// matrix: blocks of up to 256 left rows are multiplied by all right rows (BLAS sgemm) into
// one reused buffer of 256 × right-count numbers, handed out row by row. BLAS is in the
// analysis module: without it there are no rows.
namespace SimilarityBlocks {

inline constexpr int blockRows = 256;

// Calls `row` for each left row in order with its similarities to every right row.
// Both lists hold rows of `width` numbers.
void forEachRow(const QList<float> &left, const QList<float> &right, int width,
                const std::function<void(int leftRow, const float *similarities)> &row);

// The dot product of two rows of `width` numbers.
float dot(const float *first, const float *second, int width);

// The sum of the rows each divided by its length, divided in turn by its own length; none
// for no rows or a sum of length 0.000001 or less. Rows of another width are ignored.
std::optional<QList<float>> unitMean(const QList<QList<float>> &rows, int width);

} // namespace SimilarityBlocks
