/*
 * Checks TextKey as a hash table key: equal texts must hash alike wherever they are stored, and
 * different texts must remain separate entries.
 */
#include "KorveloCore/Support/TextKey.h"

#include <gtest/gtest.h>

TEST(TextKey, EqualTextsHashAlikeAndDifferentTextsStayApart)
{
    const struct
    {
        const char *name;
        QString text;
    } rows[] = {
        {"empty", ""},
        {"extension", "cr3"},
        {"seven characters", "DSC1234"},
        {"eight characters", "IMG_0001"},
        {"long name", "VID_20240101_120000_00_001.insv"},
        {"trailing NUL", QString("cr3") + QChar(0)},
        {"beyond the BMP", QStringLiteral("\U0001F600.jpg")},
    };
    QHash<TextKey, const char *> table;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString copy = QString(row.text.constData(), row.text.size()); // equal text, another buffer
        // Both sides need the same seed, here 7, for their hashes to be comparable.
        EXPECT_EQ(qHash(TextKey(row.text), 7), qHash(TextKey(copy), 7));
        table.insert(TextKey(row.text), row.name);
    }
    // A smaller table would mean two texts were taken as equal, for instance "cr3" with and
    // without its trailing NUL.
    ASSERT_EQ(table.size(), qsizetype(std::size(rows)));
    for (const auto &row : rows)
        EXPECT_STREQ(table.value(TextKey(row.text)), row.name);
}
