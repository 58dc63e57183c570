/*
 * Checks that a set of byte replacements refuses a range overlapping one it already has, and stays
 * as it was after refusing. Ranges that merely touch are accepted.
 */
#include "KorveloCore/Support/ByteEdits.h"

#include <gtest/gtest.h>

TEST(ByteEdits, RefusesARangeOverlappingOneAlreadyReplaced)
{
    const QByteArray old("0123456789abcdefghij");
    const ByteEdits made(10, 4, "WXYZ"); // "abcd"
    const QByteArray expected = made.applied(old);
    const struct
    {
        const char *name;
        qint64 offset, length;
        bool taken;
    } rows[] = {
        {"the same range", 10, 4, false},
        {"over its start", 8, 4, false},
        {"over its end", 12, 4, false},
        {"inside it", 11, 1, false},
        {"around it", 9, 6, false},
        {"an insertion inside it", 12, 0, false},
        {"ending where it starts", 8, 2, true},
        {"starting where it ends", 14, 2, true},
        {"an insertion where it ends", 14, 0, true},
        {"far from it", 0, 3, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ByteEdits edits = made;
        // Offsets count in the old bytes. The first edit covers 10 to 13, so a range may end at 10
        // or start at 14.
        EXPECT_EQ(edits.replace(row.offset, row.length, "--"), row.taken);
        if (!row.taken) {
            EXPECT_EQ(edits.replacements().size(), 1);
            EXPECT_EQ(edits.applied(old), expected) << "no byte written twice";
        } else {
            // "WXYZ" is as long as what it replaces, so only the new edit changes the size:
            // removing 3 of 20 bytes for "--" gives 19.
            EXPECT_EQ(edits.applied(old).size(), old.size() + 2 - row.length);
        }
    }
}
