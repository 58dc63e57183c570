#include "Platform/Process/MemoryFootprint.h"

#include <QList>

#include <gtest/gtest.h>

#include <memory>

// Anonymous resident memory and swap add up; the rest of the report does not count.
TEST(MemoryFootprint, AddsResidentAnonymousMemoryAndSwap)
{
    struct Row
    {
        const char *name;
        QByteArray status;
        std::optional<qint64> bytes;
    };
    const QByteArray head = "Name:\tkorvelo\nVmRSS:\t  900000 kB\nRssFile:\t  500000 kB\n";
    const QList<Row> rows{
        {"resident-and-swapped", head + "RssAnon:\t  400000 kB\nVmSwap:\t     100 kB\n", (400000 + 100) * 1024LL},
        {"no-swap-line", head + "RssAnon:\t       8 kB\n", 8 * 1024LL},
        {"no-anonymous-line", head + "VmSwap:\t       8 kB\n", std::nullopt},
        {"unreadable-number", head + "RssAnon:\t  lots kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MemoryFootprint::fromStatus(row.status), row.bytes);
    }
}

// Memory the process writes to shows in its footprint.
TEST(MemoryFootprint, GrowsWithMemoryTheProcessTouches)
{
    const std::optional<qint64> before = MemoryFootprint::current();
    ASSERT_TRUE(before);
    constexpr qint64 size = 64 * 1024 * 1024;
    const std::unique_ptr<char[]> block(new char[size]);
    // Through a volatile pointer: the writes must reach the pages, not be optimised away.
    volatile char *pages = block.get();
    for (qint64 i = 0; i < size; i += 4096)
        pages[i] = char(i);
    const std::optional<qint64> after = MemoryFootprint::current();
    ASSERT_TRUE(after);
    EXPECT_GE(*after - *before, size / 2);
}
