/*
 * Checks the user's custom sorts: how two values compare, how a sort turns into JSON and back, and
 * how the list lives in the settings. Reading is lenient towards the list but strict towards an
 * entry, so a damaged entry is left out while the others stay. Because saving would then drop that
 * entry for good, setAll must first copy the old bytes to another key.
 */
#include "Korvelo/ContactSheet/Library/CustomSort.h"

#include "Platform/Settings/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

CustomSort named(const QString &name)
{
    CustomSort sort;
    sort.name = name;
    sort.primary = QStringLiteral("{iptcheadline}");
    return sort;
}

class CustomSortStore : public testing::Test
{
protected:
    void TearDown() override { Defaults::standard().remove(QStringLiteral("customSorts")); }
};

} // namespace

// Values compare as numbers only if both are numbers after trimming. "2e1" against "19" is 20
// against 19 and so comes later; as text, with digit runs taken by value, 2 would come before 19.
// "9" against "10a" falls back to text but still puts 9 first.
TEST(CustomSortCompare, NumbersAsNumbersElseTheFileManagersOrder)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected; // sign
    };
    const QList<Case> cases = {
        {"9", " 10 ", -1},     // both numbers once trimmed
        {"9", "10a", -1},      // text: digits compared by value
        {"1.0", "1", 0},       // equal numbers
        {"2e1", "19", 1},      // exponent notation
        {"\t5", "5\u00a0", 0}, // tabs and no-break spaces are blanks
        {"-3", "2", -1},
        {"apple", "Banana", -1}, // case aside
        {"IMG_2", "IMG_10", -1},
        {"inf", "5", 1},         // words are no numbers
        {"5\n", "5", 1},         // a line break is no blank: text order
    };
    for (const Case &c : cases) {
        const int result = CustomSort::compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        // Only the sign of the result matters, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(CustomSortJson, WritesTheCanonicalIdAndNeedsAllFiveKeys)
{
    CustomSort sort = named(QStringLiteral("By headline"));
    sort.secondary = QStringLiteral("{filename}");
    sort.reverseSecondary = true;
    const QJsonObject json = sort.toJson();
    EXPECT_EQ(json.value("id").toString(), sort.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(CustomSort::fromJson(json), sort);

    // No key has a fallback: an entry lacking even "reverseSecondary" is refused instead of being
    // read as false.
    for (const char *key : {"id", "name", "primary", "secondary", "reverseSecondary"}) {
        QJsonObject lacking = json;
        lacking.remove(QString::fromLatin1(key));
        EXPECT_EQ(CustomSort::fromJson(lacking), std::nullopt) << key;
    }
    QJsonObject wrongType = json;
    wrongType.insert("reverseSecondary", "yes");
    EXPECT_EQ(CustomSort::fromJson(wrongType), std::nullopt);
}

TEST_F(CustomSortStore, KeepsTheFirstTenAndReadsEachEntryOnItsOwn)
{
    EXPECT_TRUE(CustomSort::all().isEmpty());
    QList<CustomSort> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(named(QStringLiteral("sort %1").arg(i)));
    CustomSort::setAll(twelve);
    // The surplus is cut from the end and the order is kept, so "sort 10" and "sort 11" are lost.
    EXPECT_EQ(CustomSort::all(), twelve.first(10));
    EXPECT_EQ(Defaults::standard().dataValue("customSorts").has_value(), true) << "stored as data";

    QJsonObject lacking = named("x").toJson();
    lacking.remove("secondary");
    const CustomSort ok = named("ok");
    Defaults::standard().setValue("customSorts", QJsonDocument(QJsonArray{ok.toJson(), lacking, 7}).toJson());
    EXPECT_EQ(CustomSort::all(), QList<CustomSort>{ok}) << "a bad entry leaves the others";
    Defaults::standard().setValue("customSorts", QByteArray("not json"));
    EXPECT_TRUE(CustomSort::all().isEmpty());
}

// Saving over a list with a damaged entry keeps that list aside first: the entry the Sort
// menu could not show is still the user's.
TEST_F(CustomSortStore, AListWithADamagedEntryIsKeptAsideBeforeItIsReplaced)
{
    QJsonObject lacking = named("x").toJson();
    lacking.remove("secondary");
    const QByteArray stored = QJsonDocument(QJsonArray{named("ok").toJson(), lacking}).toJson();
    Defaults::standard().setValue("customSorts", stored);
    QStringList aside;
    QObject context;
    // The full name of the key set aside is not known beforehand, so it is caught from the change
    // signal. The connection is made after the damaged list is stored and before setAll replaces
    // it.
    QObject::connect(&Defaults::standard(), &Defaults::changed, &context, [&](const QString &key) {
        if (key.startsWith("customSorts.damaged-"))
            aside.append(key);
    });
    CustomSort::setAll({named("ok"), named("new")});
    ASSERT_EQ(aside.size(), 1);
    // The copy must hold the very bytes that were stored, not a list encoded anew, which would
    // lack the damaged entry.
    EXPECT_EQ(Defaults::standard().dataValue(aside.first()), stored);

    CustomSort::setAll({named("ok")}); // a list that reads whole is simply replaced
    EXPECT_EQ(aside.size(), 1);
}
