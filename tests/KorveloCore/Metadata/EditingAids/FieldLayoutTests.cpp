/*
 * Covers FieldLayout as a value and as a setting. A layout is one flat list of items, each naming
 * its column, so the tests on moves check both the order of the list and the order within a
 * column. The storage tests write through FieldLayout::store and read through
 * FieldLayout::current, which completes a stored layout or falls back to the standard one. Because
 * that hides damage and gaps, the fixture can also put in raw JSON and look at what was really
 * stored.
 */
#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"

#include "KorveloCore/Metadata/IPTC.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Settings/DefaultsCoding.h"
#include "Platform/Desktop/Notifications.h"
#include "tests/support/TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Item = FieldLayout::Item;
using Kind = FieldLayout::Kind;

QStringList ids(const QList<Item> &items)
{
    QStringList result;
    for (const Item &item : items)
        result.append(item.id);
    return result;
}

class FieldLayoutStorage : public testing::Test
{
protected:
    void storeText(Kind kind, const QByteArray &json) { settings.setValue(FieldLayout::settingsKey(kind), json); }
    QJsonArray storedItems(Kind kind) const
    {
        // The stored value is used without a check, so call this only while the kind has one.
        return QJsonDocument::fromJson(*settings.dataValue(FieldLayout::settingsKey(kind))).object().value("items").toArray();
    }

    // The stored values whose keys begin with `prefix`, as the settings file holds them.
    QVariantMap storedKeys(const QString &prefix)
    {
        // The file itself is read next, so values just set must be written out first.
        settings.sync();
        QVariantMap found;
        const QVariantMap values = DefaultsCoding::decode(TestFiles::contents(settings.filePath())).values;
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            if (value.key().startsWith(prefix))
                found.insert(value.key(), value.value());
        }
        return found;
    }

    // Must be declared before `settings`, whose path is taken from it; members are set up in this
    // order and destroyed in reverse.
    QTemporaryDir folder;
    Defaults settings{folder.filePath("Defaults.json")};
};

} // namespace

TEST(FieldLayout, StandardLayout)
{
    const FieldLayout standard = FieldLayout::standard();
    // The 61 items include the section headings, which the 54 field ids below leave out.
    ASSERT_EQ(standard.items.size(), 61);
    EXPECT_EQ(standard.items.front(), Item("group:Image Content", QStringLiteral("Image Content"), 0, true));
    EXPECT_EQ(standard.items.back(), Item("Hierarchical Keywords", std::nullopt, 0, false));
    EXPECT_EQ(standard.item("group:More Fields"), Item("group:More Fields", QStringLiteral("More Fields"), 1, false));
    EXPECT_EQ(standard.item("Personality")->visible, false);
    EXPECT_EQ(standard.item("Web URLs")->column, 0);

    const QStringList all = FieldLayout::allFieldIDs();
    EXPECT_EQ(all.size(), 54);
    // A set drops repeats, so the same count shows that no id appears twice.
    EXPECT_EQ(QSet<QString>(all.cbegin(), all.cend()).size(), 54);
    // Every layout field is a field or contact part of the IPTC table.
    for (const QString &id : all) {
        const bool contactPart = std::any_of(IPTC::contactParts().cbegin(), IPTC::contactParts().cend(),
                                             [&](const IPTC::ContactPart &part) { return part.id == id; });
        EXPECT_TRUE(IPTC::field(id).has_value() || contactPart) << id.toStdString();
    }

    const QStringList tabs = standard.tabOrder();
    // Tabbing leaves out headings and hidden fields, and goes through the left column before the
    // right: Web URLs at 30 is the last stop on the left, Event at 31 the first on the right.
    EXPECT_EQ(tabs.size(), 46);
    EXPECT_EQ(tabs.at(30), QStringLiteral("Web URLs"));
    EXPECT_EQ(tabs.at(31), QStringLiteral("Event"));
    EXPECT_FALSE(tabs.contains("Personality"));
    EXPECT_TRUE(std::none_of(tabs.cbegin(), tabs.cend(), [](const QString &id) { return id.startsWith("group:"); }));
}

TEST(FieldLayout, CompletedAddsMissingFieldsHidden)
{
    const FieldLayout headline = FieldLayout({Item("Headline", std::nullopt, 0, true), Item("group:Mine", QStringLiteral("Mine"), 1, true),
                                              Item("Unknown", std::nullopt, 1, true)})
                                     .completed();
    // The three given items stay in front, even the unknown one. Headline is one of the 54 fields,
    // so 53 are added: 3 + 53 = 56. Each added field is hidden and goes to its standard column.
    ASSERT_EQ(headline.items.size(), 56);
    EXPECT_EQ(ids(headline.items.mid(0, 3)), QStringList({"Headline", "group:Mine", "Unknown"}));
    EXPECT_EQ(headline.item("Event"), Item("Event", std::nullopt, 1, false));
    EXPECT_EQ(headline.item("Personality")->column, 1);
    EXPECT_EQ(headline.item("Description/Caption")->column, 0);
    EXPECT_EQ(headline.item("Hierarchical Keywords")->column, 0);

    const FieldLayout empty = FieldLayout().completed();
    EXPECT_EQ(ids(empty.items), FieldLayout::allFieldIDs());
    // All the added fields are hidden, so there is nothing to tab to.
    EXPECT_TRUE(empty.tabOrder().isEmpty());
}

TEST(FieldLayout, Moves)
{
    FieldLayout layout = FieldLayout::standard();
    // The item to land in front of decides the column: Event is in column 1, so Headline goes
    // there although 0 is passed.
    layout.move("Headline", QStringLiteral("Event"), 0);
    EXPECT_EQ(layout.item("Headline")->column, 1);
    EXPECT_EQ(layout.items.at(ids(layout.items).indexOf("Event") - 1).id, QStringLiteral("Headline"));

    layout = FieldLayout::standard();
    // Without a target the item goes behind the last one of the column, not to the end of the
    // list. Hierarchical Keywords, a hidden item of column 0, still follows it.
    layout.move("Headline", std::nullopt, 1);
    const QStringList order = ids(layout.items);
    EXPECT_EQ(order.indexOf("Headline"), order.indexOf("Routing Exclusions") + 1);
    EXPECT_EQ(order.at(order.indexOf("Headline") + 1), QStringLiteral("Hierarchical Keywords"));
    EXPECT_EQ(ids(layout.column(1)).back(), QStringLiteral("Headline"));

    // The first copy's values move; every copy goes.
    FieldLayout twice({Item("A", QStringLiteral("first"), 0, true), Item("B", std::nullopt, 0, true),
                       Item("A", QStringLiteral("second"), 0, true)});
    twice.move("A", std::nullopt, 1);
    EXPECT_EQ(twice.items, (QList<Item>{Item("B", std::nullopt, 0, true), Item("A", QStringLiteral("first"), 1, true)}));

    // None of these may change anything: a move in front of itself, even with another column, an
    // id that is not there, a step past either end of a column, and a move to the top from the
    // top.
    FieldLayout unchanged = FieldLayout::standard();
    unchanged.move("Headline", QStringLiteral("Headline"), 1);
    unchanged.move("Nothing", std::nullopt, 1);
    unchanged.step("group:Image Content", -1);
    unchanged.step("Hierarchical Keywords", +1);
    unchanged.toTop("group:Image Content");
    unchanged.update("Nothing", [](Item &item) { item.visible = false; });
    EXPECT_EQ(unchanged, FieldLayout::standard());
}

TEST(FieldLayout, StepsAndColumnMoves)
{
    // X belongs to the other column but lies between A and B in the list. A step has to pass the
    // next item of its own column, so A goes behind B and not just behind X.
    FieldLayout layout({Item("A", std::nullopt, 0, true), Item("X", std::nullopt, 1, true), Item("B", std::nullopt, 0, true),
                        Item("C", std::nullopt, 0, true)});
    layout.step("A", +1);
    EXPECT_EQ(ids(layout.column(0)), QStringList({"B", "A", "C"}));
    layout.step("A", +1);
    EXPECT_EQ(ids(layout.column(0)), QStringList({"B", "C", "A"}));
    layout.step("A", -1);
    EXPECT_EQ(ids(layout.column(0)), QStringList({"B", "A", "C"}));
    layout.toTop("C");
    EXPECT_EQ(ids(layout.column(0)), QStringList({"C", "B", "A"}));
    layout.toBottom("C");
    EXPECT_EQ(ids(layout.column(0)), QStringList({"B", "A", "C"}));
    // The item goes to the end of the column it joins.
    layout.toOtherColumn("X");
    EXPECT_EQ(ids(layout.column(0)), QStringList({"B", "A", "C", "X"}));
    EXPECT_TRUE(layout.column(1).isEmpty());
    layout.update("B", [](Item &item) { item.rows = 4; });
    EXPECT_EQ(layout.item("B")->rows, 4);
}

TEST_F(FieldLayoutStorage, NothingStoredGivesTheStandard)
{
    EXPECT_EQ(FieldLayout::current(Kind::Info, settings), FieldLayout::standard());
}

TEST_F(FieldLayoutStorage, StoreRoundTripsAndNotifies)
{
    QStringList heard;
    QObject context;
    Notifications::center().observe(FieldLayout::changed, &context, [&](const Notification &note) {
        heard.append(note.userInfo.value(FieldLayout::changedKindKey).toString());
    });

    FieldLayout layout = FieldLayout::standard();
    layout.update("Headline", [](Item &item) {
        item.title = QStringLiteral("Head");
        item.rows = 3;
    });
    FieldLayout::store(layout, Kind::Template, settings);
    EXPECT_EQ(FieldLayout::current(Kind::Template, settings), layout);
    EXPECT_EQ(FieldLayout::current(Kind::Info, settings), FieldLayout::standard());
    // Headline is the sixth item of the standard layout, and changing its title and rows does not
    // move it.
    const QJsonObject headline = storedItems(Kind::Template).at(5).toObject();
    EXPECT_EQ(headline, QJsonObject({{"id", "Headline"}, {"title", "Head"}, {"column", 0}, {"visible", true}, {"rows", 3}}));
    // Rows are stored only for an item that sets them.
    EXPECT_FALSE(storedItems(Kind::Template).at(0).toObject().contains("rows"));

    // Storing nothing removes the key, so the standard layout applies again. Listeners hear of
    // this as well, which is why "template" is there twice.
    FieldLayout::store(std::nullopt, Kind::Template, settings);
    EXPECT_FALSE(settings.contains("fieldLayout.template"));
    EXPECT_EQ(heard, QStringList({"template", "template"}));
}

TEST_F(FieldLayoutStorage, StoredLayoutsAreCompleted)
{
    storeText(Kind::Info, R"({"items":[{"id":"Headline","column":0,"visible":true}]})");
    const FieldLayout headline = FieldLayout::current(Kind::Info, settings);
    // The one stored field plus the 53 missing ones; no section headings are added.
    EXPECT_EQ(headline.items.size(), 54);
    EXPECT_EQ(headline.items.front(), Item("Headline", std::nullopt, 0, true));

    // An empty list is a valid layout with every field hidden, and is not mistaken for a missing
    // one.
    storeText(Kind::Info, R"({"items":[]})");
    EXPECT_EQ(ids(FieldLayout::current(Kind::Info, settings).items), FieldLayout::allFieldIDs());
}

TEST_F(FieldLayoutStorage, UnreadableLayoutsGiveTheStandard)
{
    // In the last two texts the only item is unusable, one lacking `visible` and one with its
    // column as text. With no readable item left the standard layout applies, unlike the list that
    // was empty to begin with.
    for (const QByteArray &json : {QByteArray("{broken"), QByteArray(R"({"rows":[]})"), QByteArray("[]"),
                                   QByteArray(R"({"items":[{"id":"Headline","column":0}]})"),
                                   QByteArray(R"({"items":[{"id":"Headline","column":"0","visible":true}]})")}) {
        storeText(Kind::Info, json);
        EXPECT_EQ(FieldLayout::current(Kind::Info, settings), FieldLayout::standard()) << json.constData();
    }
    // A string is refused too: the layout has to be stored as bytes.
    settings.setValue(FieldLayout::settingsKey(Kind::Info), QStringLiteral("not data"));
    EXPECT_EQ(FieldLayout::current(Kind::Info, settings), FieldLayout::standard());
}

// A save keeps what the stored value held but could not be read: damaged items stay
// behind the new ones, and a value that isn't a layout at all is kept aside.
TEST_F(FieldLayoutStorage, SavingKeepsWhatCouldNotBeRead)
{
    // Headline's `visible` is text and not a boolean, so that item is dropped and City stays.
    // Completing the layout then brings Headline back as a hidden field, without its title.
    storeText(Kind::Info, R"({"items":[{"id":"City","column":1,"visible":true},)"
                          R"({"id":"Headline","column":0,"visible":"yes","title":"Mine"}]})");
    FieldLayout layout = FieldLayout::current(Kind::Info, settings);
    EXPECT_EQ(layout.items.front(), Item("City", std::nullopt, 1, true));
    EXPECT_EQ(layout.item("Headline")->visible, false);

    layout.toOtherColumn("City");
    FieldLayout::store(layout, Kind::Info, settings);
    const QJsonArray items = storedItems(Kind::Info);
    // 54 completed fields and the damaged Headline item, kept at the end.
    EXPECT_EQ(items.size(), 55);
    EXPECT_EQ(items.last().toObject().value("title").toString(), QStringLiteral("Mine"));
    EXPECT_EQ(FieldLayout::current(Kind::Info, settings), layout);
    // Saving again must carry the damaged item over once and not add another copy, so the count
    // stays at 55.
    FieldLayout::store(layout, Kind::Info, settings);
    EXPECT_EQ(storedItems(Kind::Info).size(), 55);

    // This text is not JSON at all, so there are no single items to keep. The whole value moves to
    // a key of its own, byte for byte, before the new layout takes its place.
    storeText(Kind::Template, "{broken");
    FieldLayout::store(FieldLayout::standard(), Kind::Template, settings);
    EXPECT_EQ(FieldLayout::current(Kind::Template, settings), FieldLayout::standard());
    const QVariantMap aside = storedKeys("fieldLayout.template.damaged-");
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside.first().toByteArray(), QByteArray("{broken"));
}
