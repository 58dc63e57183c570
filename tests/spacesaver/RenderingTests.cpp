#include "spacesaver/spacesaver.h"
#include "spacesaver/ss_internal.h"

#include "tests/support/SpaceSaverJpegs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

// The whole-picture score renders each band's rows on their own, within a region taller by
// the chroma rows above and below them. Each row must be the row a rendering of the whole
// region holds, down to the region's last row, whose chroma neighbours are clamped; the
// working space starts full of NaNs, so a row read from samples that were never rendered
// shows. The levels kept alongside, the picture the next scores read back, must give the
// same rows.
TEST(Rendering, RowsRenderedOnTheirOwnAreThoseOfTheWholeRegion)
{
    using namespace SpaceSaverJpegs;
    QTemporaryDir folder;
    const struct
    {
        const char *name;
        Layout layout;
    } layouts[] = {{"420", Layout::s420}, {"422", Layout::s422}, {"444", Layout::s444}, {"grey", Layout::grey}};
    for (const auto &layout : layouts) {
        Shape shape;
        shape.width = 70;
        shape.height = 41;
        shape.layout = layout.layout;
        const QString path = folder.filePath(QString::fromLatin1(layout.name) + ".jpg");
        write(path, shape);
        char message[200] = "";
        ss_handle *handle = ss_open(QFile::encodeName(path).constData(), 0, message, sizeof message);
        ASSERT_NE(handle, nullptr) << message;
        const ss_tile regions[] = {{0, 0, 70, 41}, {0, 16, 70, 25}};
        for (const ss_tile &region : regions)
            for (const double scale : {0.0, 60.0}) {
                const size_t row = 3 * size_t(region.width);
                ss_floats space = {nullptr, 0};
                std::vector<float> whole(row * size_t(region.height));
                ASSERT_TRUE(ss_render_tile(handle, &region, whole.data(), scale, &space));
                const struct
                {
                    int first, count;
                } parts[] = {{0, 1}, {7, 5}, {region.height - 1, 1}, {0, region.height}};
                for (const auto &part : parts) {
                    SCOPED_TRACE(testing::Message() << layout.name << ", region from row " << region.y << ", scale "
                                                    << scale << ", rows " << part.first << " + " << part.count);
                    float *poisoned = ss_floats_reserve(&space, space.count);
                    std::fill(poisoned, poisoned + space.count, std::numeric_limits<float>::quiet_NaN());
                    std::vector<float> rows(row * size_t(part.count)), fromLevels(rows.size());
                    std::vector<unsigned char> levels(rows.size());
                    ASSERT_TRUE(ss_render_rows(handle, &region, part.first, part.count, rows.data(), levels.data(),
                                               scale, &space));
                    EXPECT_TRUE(std::equal(rows.begin(), rows.end(), whole.begin() + qsizetype(row) * part.first));
                    ss_linear_of_levels(levels.data(), levels.size(), fromLevels.data());
                    EXPECT_EQ(fromLevels, rows) << "the levels kept are not those rendered";
                }
                ss_floats_free(&space);
            }
        ss_close(handle);
    }
}
