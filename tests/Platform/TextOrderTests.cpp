#include "Platform/TextOrder.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <thread>

TEST(TextOrder, ComparesLikeAFileManager)
{
    struct Case
    {
        const char *before;
        const char *after;
    } cases[] = {
        {"IMG_2.jpg", "IMG_10.jpg"},
        {"Day 2", "Day 10"},
        {"card 9", "Card 10"},
        {"img_0001.jpg", "IMG_0002.JPG"},
        {"apple", "Banana"},
        {"Banana", "cherry"},
        {"a9c", "a10b"},
        {"eclair", "\xc3\x89" "clair"}, // case and accent break ties only
        {"\xc3\x89" "clair", "ecole"},
        {"IMG_0001.CR3", "IMG_0001.JPG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.before) + " < " + c.after);
        const QString before = QString::fromUtf8(c.before);
        const QString after = QString::fromUtf8(c.after);
        EXPECT_LT(TextOrder::compare(before, after), 0);
        EXPECT_GT(TextOrder::compare(after, before), 0);
        EXPECT_LT(TextOrder::Key(before).compare(TextOrder::Key(after)), 0);
    }
}

TEST(TextOrder, NamesDifferingOnlyInCaseStillHaveAFixedOrder)
{
    EXPECT_NE(TextOrder::compare("IMG_1.jpg", "img_1.jpg"), 0);
    EXPECT_EQ(TextOrder::compare("IMG_1.jpg", "img_1.jpg"), -TextOrder::compare("img_1.jpg", "IMG_1.jpg"));
    EXPECT_EQ(TextOrder::compare("same", "same"), 0);
    QStringList a{"img_1.jpg", "IMG_1.jpg"};
    QStringList b{"IMG_1.jpg", "img_1.jpg"};
    TextOrder::sort(a);
    TextOrder::sort(b);
    EXPECT_EQ(a, b);
}

TEST(TextOrder, AStableSortKeepsTheOrderOfNamesDifferingOnlyInCase)
{
    QStringList grown{"wedding", "Bride", "Wedding", "bride", "café", "cafe", "Day 10", "day 2"};
    TextOrder::stableSort(grown);
    EXPECT_EQ(grown, (QStringList{"Bride", "bride", "cafe", "café", "day 2", "Day 10", "wedding", "Wedding"}))
        << "case ties keep the order they came in; accents and numbers still order";
}

TEST(TextOrder, SortingByKeysMatchesTheComparator)
{
    QStringList names{"IMG_10.jpg", "IMG_2.jpg", "img_1.jpg", "Day 10", "day 2", "Zebra", "apple", "IMG_100.jpg"};
    QStringList byComparator = names;
    std::sort(byComparator.begin(), byComparator.end(), TextOrder::less);
    TextOrder::sort(names);
    EXPECT_EQ(names, byComparator);
    EXPECT_EQ(names, (QStringList{"apple", "day 2", "Day 10", "img_1.jpg", "IMG_2.jpg", "IMG_10.jpg", "IMG_100.jpg", "Zebra"}));

    struct Photo
    {
        QString name;
        int id;
    };
    std::vector<Photo> photos{{"IMG_10.jpg", 1}, {"IMG_2.jpg", 2}, {"IMG_1.jpg", 3}};
    TextOrder::sortBy(photos, [](const Photo &photo) { return photo.name; });
    EXPECT_EQ(photos[0].id, 3);
    EXPECT_EQ(photos[1].id, 2);
    EXPECT_EQ(photos[2].id, 1);

    QList<Photo> list{{"b", 1}, {"a", 2}, {"a", 3}};
    TextOrder::sortBy(list, [](const Photo &photo) { return photo.name; });
    EXPECT_EQ((QList<int>{list[0].id, list[1].id, list[2].id}), (QList<int>{2, 3, 1})) << "equal names keep their order";
    EXPECT_EQ(TextOrder::permutation({"IMG_10.jpg", "IMG_2.jpg", "img_1.jpg"}), (QList<qsizetype>{2, 1, 0}));
}

TEST(TextOrder, OrdersTheSameOnOtherThreadsAndInTheCLocale)
{
    ASSERT_EQ(QLocale().language(), QLocale::C) << "tests run in the C locale";
    int onWorker = 0;
    std::thread([&] { onWorker = TextOrder::compare("IMG_2.jpg", "IMG_10.jpg"); }).join();
    EXPECT_LT(onWorker, 0);
}
