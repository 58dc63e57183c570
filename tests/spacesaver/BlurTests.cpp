#include "spacesaver/ss_internal.h"

#include <gtest/gtest.h>

#include <vector>

// The blur runs along a row a piece of columns at a time, its recursion carried from one
// piece to the next. Away from the row's ends it treats every column alike: from zeros the
// recursion stays exactly zero, so a lone bright sample anywhere gives the same floats
// around it as it gives at any other place. A piece boundary that dropped or repeated a
// step, or read the wrong margin, would change the response of a sample near it; each row
// of a group, including a short group's, must match as well.
TEST(Blur, ASampleNearAPieceBoundaryBlursAsItDoesElsewhere)
{
    const int width = 1000, reference = 100, around = 40;
    const struct
    {
        const char *name;
        int rows;
        std::vector<int> columns;
    } groups[] = {
        {"whole group", 8, {200, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 263}},
        {"five rows", 5, {505, 506, 507, 508, 509, 510, 511, 512, 513}},
        {"one row", 1, {768}},
    };
    std::vector<float> space(ss_blur_rows_space(width));
    const auto blurred = [&](int rows, const std::vector<int> &columns) {
        std::vector<float> in(size_t(width) * size_t(rows)), out(in.size());
        for (int r = 0; r < rows; ++r)
            in[size_t(r) * size_t(width) + size_t(columns[size_t(r) % columns.size()])] = 1;
        ss_blur_rows(in.data(), size_t(width), out.data(), space.data(), width, rows);
        return out;
    };
    const std::vector<float> expected = blurred(1, {reference});
    ASSERT_GT(expected[size_t(reference)], 0.1f) << "a blur of nothing proves nothing";
    for (const auto &group : groups)
        for (size_t first = 0; first < group.columns.size(); first += size_t(group.rows)) {
            const std::vector<int> columns(group.columns.begin() + qsizetype(first), group.columns.end());
            const std::vector<float> out = blurred(group.rows, columns);
            for (int r = 0; r < group.rows && size_t(r) < columns.size(); ++r) {
                const int column = columns[size_t(r)];
                SCOPED_TRACE(testing::Message() << group.name << ", row " << r << ", column " << column);
                for (int dx = -around; dx <= around; ++dx)
                    ASSERT_EQ(out[size_t(r) * size_t(width) + size_t(column + dx)], expected[size_t(reference + dx)])
                        << dx;
            }
        }
}

// The whole-picture score blurs the squares and products of its pictures' rows as it makes
// them, reading the rows where they lie, a band's three planes apart: each blurred row must
// be the blur of the products written out first, to the bit, over rows short of a group,
// widths short of four columns and of a piece, and strides wider than the rows.
TEST(Blur, ProductsBlurredAsTheyAreMadeAreTheBlurOfTheProducts)
{
    const struct
    {
        int width, rows, stride;
    } shapes[] = {{1, 1, 1}, {7, 5, 21}, {300, 8, 300}, {700, 13, 2100}};
    for (const auto &shape : shapes) {
        SCOPED_TRACE(testing::Message() << shape.width << " × " << shape.rows << ", stride " << shape.stride);
        const size_t samples = size_t(shape.stride) * size_t(shape.rows), width = size_t(shape.width);
        std::vector<float> a(samples), b(samples);
        for (size_t i = 0; i < samples; ++i) {
            a[i] = float((i * 7919) % 1009) / 1009.0f;
            b[i] = float((i * 104729) % 997) / 997.0f + 0.25f;
        }
        std::vector<float> products(width * size_t(shape.rows)), space(ss_blur_rows_space(shape.width));
        for (int r = 0; r < shape.rows; ++r)
            ss_multiply(&a[size_t(r) * size_t(shape.stride)], &b[size_t(r) * size_t(shape.stride)],
                        &products[size_t(r) * width], width);
        std::vector<float> expected(products.size()), blurred(products.size());
        ss_blur_rows(products.data(), width, expected.data(), space.data(), shape.width, shape.rows);
        ss_blur_products(a.data(), b.data(), size_t(shape.stride), blurred.data(), space.data(), shape.width,
                         shape.rows);
        EXPECT_EQ(blurred, expected);
    }
}
