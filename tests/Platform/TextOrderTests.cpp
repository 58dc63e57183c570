/*
 * Checks the order of names: numbers by value, letters first without regard to case, accents after
 * that. Names can be ordered in two ways, by comparing pairs (compare, less) or by keys made
 * beforehand (Key, sort, sortBy), and both must agree with each other and with Qt's collator. A
 * thread reads the language once, so a test that changes the default locale has to sort on a new
 * thread.
 */
#include "Platform/Text/TextOrder.h"

#include <QCollator>
#include <QLocale>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <thread>

TEST(TextOrder, ComparesLikeAFileManager)
{
    // "card 9" comes before "Card 10" because 9 < 10 counts for more than case. "Éclair" stands
    // between "eclair" and "ecole": its accent only decides against the same letters, and "cl"
    // comes before "co".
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
        // Both directions are asked, as a sort relies on the two answers being opposite, and the
        // keys must give the same answer as the comparison.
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
    // The same two names start in opposite orders and must end alike, so the tie is broken by the
    // names and not by their place in the input.
    QStringList a{"img_1.jpg", "IMG_1.jpg"};
    QStringList b{"IMG_1.jpg", "img_1.jpg"};
    TextOrder::sort(a);
    TextOrder::sort(b);
    EXPECT_EQ(a, b);
}

TEST(TextOrder, AStableSortKeepsTheOrderOfNamesDifferingOnlyInCase)
{
    // "wedding" came before "Wedding" and stays there, and so does "Bride" before "bride". "café"
    // came before "cafe" but moves behind it, since an accent is a difference here and not a tie.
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

    // Both "a" entries move ahead of "b", and id 2 stays before id 3.
    QList<Photo> list{{"b", 1}, {"a", 2}, {"a", 3}};
    TextOrder::sortBy(list, [](const Photo &photo) { return photo.name; });
    EXPECT_EQ((QList<int>{list[0].id, list[1].id, list[2].id}), (QList<int>{2, 3, 1})) << "equal names keep their order";
    // Indexes come back instead of names: three names given from last to first yield 2, 1, 0.
    EXPECT_EQ(TextOrder::permutation({"IMG_10.jpg", "IMG_2.jpg", "img_1.jpg"}), (QList<qsizetype>{2, 1, 0}));
}

TEST(TextOrder, OrdersTheSameOnOtherThreadsAndInTheCLocale)
{
    ASSERT_EQ(QLocale().language(), QLocale::C) << "tests run in the C locale";
    int onWorker = 0;
    // Joined at once, so the result is written before it is read.
    std::thread([&] { onWorker = TextOrder::compare("IMG_2.jpg", "IMG_10.jpg"); }).join();
    EXPECT_LT(onWorker, 0);
}

namespace {

// The names sorted by our keys, by our comparison and by Qt's collator with the same
// settings (numeric, case-blind, punctuation counted) agree in every language, tailorings
// of each included.
void expectOrdersAsQtsCollatorInEveryLanguage(const QStringList &names)
{
    // Several of these languages have rules of their own: Danish puts "aa" with å after z, Czech
    // has "ch" after h, and Lithuanian sorts y beside i.
    for (const char *language : {"en_US", "de_DE", "da_DK", "sv_SE", "cs_CZ", "lt_LT", "tr_TR", "ja_JP", "fr_FR", "zh_CN"}) {
        SCOPED_TRACE(language);
        // The default locale belongs to the whole process, so it is set before the thread starts
        // and put back after the loop.
        QLocale::setDefault(QLocale(QString::fromLatin1(language)));
        QStringList ours = names;
        QStringList compared = names;
        QStringList qts = names;
        // A thread of its own, as each thread reads the language once.
        std::thread([&] {
            TextOrder::sort(ours);
            std::stable_sort(compared.begin(), compared.end(), TextOrder::less);
            QCollator collator;
            collator.setNumericMode(true);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            collator.setIgnorePunctuation(false);
            std::stable_sort(qts.begin(), qts.end(), [&](const QString &a, const QString &b) {
                const int order = collator.compare(a, b);
                // The collator calls names equal that differ only in case. Comparing their code
                // units then settles the tie, so there is just one right order and the three lists
                // can be compared whole.
                return (order != 0 ? order : a.compare(b)) < 0;
            });
        }).join();
        EXPECT_EQ(ours, qts);
        EXPECT_EQ(compared, qts);
    }
    // Other tests expect the C locale, and one asserts it.
    QLocale::setDefault(QLocale::c());
}

} // namespace

// The keys and comparisons are ICU's, asked for directly: they must order as Qt's collator
// does.
TEST(TextOrder, OrdersAsQtsCollatorInEveryLanguage)
{
    // The twenty-digit numbers are too large for a signed 64-bit integer and differ in the last
    // digit alone. "été" appears both precomposed and with combining accents, and the full-width
    // digits spell 10, to be ordered by value against the plain 2.
    expectOrdersAsQtsCollatorInEveryLanguage({
        "IMG_0001.CR3", "img_0002.jpg", "IMG_10.JPG", "IMG_010.jpg", "IMG_9.JPG", "IMG-1.jpg", "IMG 1.jpg", "IMG.1.jpg",
        "DSC_12345678901234567890.NEF", "DSC_12345678901234567891.NEF", "Day 2", "day 10", "aa.jpg", "ab.jpg", "zz.jpg",
        "\u00E5.jpg", "ch.jpg", "cz.jpg", "h.jpg", "y.jpg", "i.jpg", "j.jpg", "\u0131.jpg", "\u0130.jpg", "I.jpg",
        "\u00E9t\u00E9.jpg", "e\u0301te\u0301.jpg", "ete.jpg", "\u3042.jpg", "\u30A2.jpg", "\uFF11\uFF10.jpg", "2.jpg",
        "\u00D8.jpg", "\u00F6.jpg", "o.jpg", "z.jpg", "\U0001F600.jpg", "",
    });
}

// Names of printable ASCII alone take keys made without ICU where the language tailors
// none of those characters; where it does (Czech "ch", Danish "aa"), and where one name
// can't take such a key, every name takes ICU's.
TEST(TextOrder, OrdersASCIINamesAsQtsCollatorInEveryLanguage)
{
    const QStringList ascii{
        "IMG_0001.CR3", "img_0001.cr3", "IMG_1.CR3", "IMG_10.JPG", "IMG_010.jpg", "IMG_9.JPG", "IMG_1a.jpg", "IMG_1.jpg",
        "IMG-1.jpg", "IMG 1.jpg", "IMG  1.jpg", "IMG.1.jpg", "IMG~1.jpg", "IMG$1.jpg", "IMG_.jpg", "IMG_0.jpg",
        "IMG_00.jpg", "IMG_0a.jpg", "IMGa.jpg", "DSC_12345678901234567890.NEF", "DSC_12345678901234567891.NEF",
        "DSC_9999999999999999999.NEF", "Day 2", "day 10", "x1y10z3", "x1y2z3", "x01y2z4", "aa.jpg", "ab.jpg", "AB.jpg",
        "zz.jpg", "ch.jpg", "cz.jpg", "h.jpg", "c.jpg", "i.jpg", "I.jpg", "!x", "#x", "(x)", "[x]", "{x}", "@x", "\\x",
        "`x", "^x", "+x", "<x", "=x", ">x", "|x", "'x", "\"x", "0", "00", "9", "a", "A", "_", "~", "",
    };
    expectOrdersAsQtsCollatorInEveryLanguage(ascii);
    // The same names again, now beside a number of 210 digits and an e with a combining accent.
    // The order among the others must come out as Qt's here too.
    expectOrdersAsQtsCollatorInEveryLanguage(ascii + QStringList{"IMG_" + QString(210, QLatin1Char('7')) + ".jpg", "e\u0301"});
}

// Many names of camera-like characters, sorted by keys, against ICU's comparison of each
// pair.
TEST(TextOrder, SortingASCIINamesByKeysMatchesTheComparator)
{
    // The fixed seed gives the same names on each run. The standard defines this generator's
    // output, and the plain remainders used below avoid distributions, whose results differ
    // between libraries.
    std::mt19937 random(20261217);
    // The extra zeros make leading zeros frequent, as in "007" against "7".
    const QString characters = QStringLiteral("0123456789000aAbBzZ_-. ~$!#%&'()+,;=@[]^`{}");
    QStringList names;
    for (int i = 0; i < 3000; ++i) {
        QString name;
        // Lengths run from 0 to 8, so empty names and duplicates turn up among the 3000.
        for (int length = int(random() % 9); length > 0; --length)
            name.append(characters.at(qsizetype(random() % characters.size())));
        names.append(name);
    }
    QStringList byComparator = names;
    std::stable_sort(byComparator.begin(), byComparator.end(), TextOrder::less);
    TextOrder::sort(names);
    // Only identical names tie, and swapping those can't be seen, so the lists match whether or
    // not sort is stable.
    EXPECT_EQ(names, byComparator);
}
