/*
 * Checks the test of whether a picture's declared size is believable, given the bytes its file
 * has. Both sides and the file size must be positive, the pixels must stay within a total, and
 * each stored byte may account for only so many of them.
 */
#include "KorveloCore/Support/PixelBudget.h"

#include <gtest/gtest.h>

using PixelBudget::mostPixels;
using PixelBudget::mostPixelsPerByte;

TEST(PixelBudget, PlausibleSizesAreBoundedInAllAndPerStoredByte)
{
    constexpr qint64 side = qint64(1) << 14; // side * side == mostPixels
    const struct
    {
        const char *name;
        // Rows at the total limit give as many bytes as mostPixels, so the limit per byte doesn't
        // decide them. The 16000 by 16000 rows are the reverse: 256,000,000 pixels are below the
        // total of 268,435,456, so the bytes decide.
        qint64 width, height, fileBytes;
        bool plausible;
    } rows[] = {
        {"a camera picture", 8192, 5464, 30'000'000, true},
        {"no width", 0, 100, 1'000'000, false},
        {"negative height", 100, -1, 1'000'000, false},
        {"a side alone past the most", mostPixels + 1, 1, qint64(1) << 40, false},
        {"exactly the most pixels", side, side, mostPixels, true},
        {"one row past the most pixels", side, side + 1, mostPixels, false},
        {"sides whose product overflows", mostPixels, mostPixels, qint64(1) << 40, false},
        {"exactly the pixels one byte holds", mostPixelsPerByte, 1, 1, true},
        {"one pixel more than one byte holds", mostPixelsPerByte + 1, 1, 1, false},
        {"2 KB declaring 16000 by 16000", 16000, 16000, 2048, false},
        {"16000 by 16000 in the bytes it needs", 16000, 16000, 16000 * 16000 / mostPixelsPerByte, true},
        {"16000 by 16000 a byte short", 16000, 16000, 16000 * 16000 / mostPixelsPerByte - 1, false},
        {"an empty file", 1, 1, 0, false},
        {"a negative file size", 1, 1, -5, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PixelBudget::isPlausible(row.width, row.height, row.fileBytes), row.plausible);
    }
}
