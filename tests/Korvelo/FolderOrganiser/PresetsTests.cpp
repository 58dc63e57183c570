/*
 * Checks how named setups and the setup used last are stored in a Defaults object and read back.
 * The presets share one key as a JSON object from name to setup, while the last setup has its own
 * key. Some tests write through FO::Presets and others put raw values under the keys, to see what
 * is listed, what a name resolves to and what a later save leaves behind.
 */
#include "Korvelo/FolderOrganiser/Presets.h"

#include "tests/Korvelo/FolderOrganiser/SetupWithDays.h"
#include "tests/support/ImageFiles.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>


namespace {

// Has to equal the key that FO::Presets uses, or the raw values the tests write would never be
// read.
const QString presetsKey = "folderOrganiserPresets";

// Reads the JSON directly, so entries that saved() leaves out can be seen too. A missing value, or
// one that holds no JSON object, gives an empty object.
QJsonObject storedPresets(Defaults &settings)
{
    return QJsonDocument::fromJson(settings.dataValue(presetsKey).value_or(QByteArray())).object();
}

// The keys of the copies set aside in `settings` from now on.
class SetAside
{
public:
    // The lambda holds `this` and the connection has no context object to end it, so this object
    // must stay in place as long as `settings` can still change.
    explicit SetAside(Defaults &settings)
    {
        QObject::connect(&settings, &Defaults::changed, [this](const QString &key) {
            // Skips the change of the presets key itself, which every save also reports.
            if (key.startsWith(presetsKey + ".damaged-"))
                m_keys.append(key);
        });
    }
    QStringList keys() const { return m_keys; }

private:
    QStringList m_keys;
};

} // namespace

TEST(OrganiserPresets, nothingStored)
{
    Defaults settings;
    EXPECT_TRUE(FO::Presets::saved(settings).isEmpty());
    EXPECT_FALSE(FO::Presets::startHere(settings));
    EXPECT_EQ(FO::Presets::startChoices(settings), (QStringList{"Recommended", "Big conference (example)"}));
    EXPECT_EQ(FO::Presets::startFrom("Last time", settings), FO::Setup::recommended());
    EXPECT_EQ(FO::Presets::startFrom("Nothing", settings), FO::Setup::recommended());
}

TEST(OrganiserPresets, savedPresetsAreListedAfterTheBuiltInOnes)
{
    Defaults settings;
    // Names are trimmed: " Zoo\t" is listed as "Zoo", and a name of spaces alone is refused.
    EXPECT_TRUE(FO::Presets::save(" Zoo\t", withDays(3), settings));
    EXPECT_TRUE(FO::Presets::save("apple", withDays(4), settings));
    EXPECT_FALSE(FO::Presets::save("  ", withDays(5), settings));
    EXPECT_EQ(FO::Presets::startChoices(settings),
              (QStringList{"Recommended", "Big conference (example)", "Zoo", "apple"}));
    // Saving under a name in use replaces that preset, so there are still two.
    EXPECT_TRUE(FO::Presets::save("Zoo", withDays(6), settings));
    EXPECT_EQ(FO::Presets::saved(settings).size(), 2);
    EXPECT_EQ(FO::Presets::startFrom("Zoo", settings), withDays(6));

    FO::Presets::setStartHere(withDays(7), settings);
    EXPECT_EQ(FO::Presets::startChoices(settings),
              (QStringList{"Last time", "Recommended", "Big conference (example)", "Zoo", "apple"}));
    EXPECT_EQ(FO::Presets::startFrom("Last time", settings), withDays(7));
    // An empty value forgets the last setup by removing its key, not by storing something blank.
    FO::Presets::setStartHere(std::nullopt, settings);
    EXPECT_FALSE(settings.contains("folderOrganiserLastTime"));
    EXPECT_FALSE(FO::Presets::startHere(settings));
}

TEST(OrganiserPresets, theBuiltInNamesWinOverPresets)
{
    Defaults settings;
    FO::Presets::save("Recommended", withDays(9), settings);
    EXPECT_TRUE(storedPresets(settings).contains("Recommended"));
    EXPECT_EQ(FO::Presets::startFrom("Recommended", settings), FO::Setup::recommended());
}

TEST(OrganiserPresets, aDamagedPresetHidesOnlyItselfAndIsKept)
{
    Defaults settings;
    // Without "parent" the object no longer reads as a setup, though it is still valid JSON.
    QJsonObject withoutParent = withDays(3).toJson();
    withoutParent.remove("parent");
    // "Later" lies between the other two in key order, so a reader that gave up at the damaged
    // entry would lose "Third".
    const QJsonObject stored = {
        {"First", withDays(1).toJson()}, {"Later", withoutParent}, {"Third", withDays(3).toJson()}};
    settings.setValue(presetsKey, QJsonDocument(stored).toJson(QJsonDocument::Compact));
    const SetAside aside(settings);

    EXPECT_EQ(FO::Presets::saved(settings).keys(), (QStringList{"First", "Third"}));
    FO::Presets::save("Fourth", withDays(4), settings);
    const QJsonObject after = storedPresets(settings);
    // The save adds its entry to the stored object and carries the damaged one along unchanged.
    // saved() then counts three of the four.
    EXPECT_EQ(after.keys(), (QStringList{"First", "Fourth", "Later", "Third"}));
    EXPECT_EQ(after.value("Later").toObject(), withoutParent);
    EXPECT_EQ(FO::Presets::saved(settings).size(), 3);
    // The value as a whole was a readable map, so no copy had to be made.
    EXPECT_TRUE(aside.keys().isEmpty());
}

TEST(OrganiserPresets, aStoredValueThatIsNoMapIsSetAsideBeforeASave)
{
    // Three ways to be no map: bytes that aren't JSON, JSON whose top level is an array, and a
    // string that holds plain text.
    const QVariant unreadable[] = {
        QByteArray("not json"),
        QJsonDocument(QJsonArray{withDays(3).toJson()}).toJson(QJsonDocument::Compact),
        QString("a text"),
    };
    for (const QVariant &value : unreadable) {
        Defaults settings;
        settings.setValue(presetsKey, value);
        const SetAside setAside(settings);
        EXPECT_TRUE(FO::Presets::saved(settings).isEmpty());
        FO::Presets::save("Only", withDays(4), settings);
        EXPECT_EQ(FO::Presets::saved(settings).keys(), QStringList{"Only"});
        const QStringList aside = setAside.keys();
        // Stops the test before first() is called on an empty list.
        ASSERT_EQ(aside.size(), 1) << value.toString().toStdString();
        EXPECT_EQ(settings.value(aside.first()), value);
    }
}

TEST(OrganiserPresets, aPresetUnderABuiltInNameIsStoredButTheBuiltInWins)
{
    Defaults settings;
    for (const char *name : {"Recommended", "Last time"})
        EXPECT_TRUE(FO::Presets::save(name, withDays(9), settings));
    FO::Presets::setStartHere(withDays(7), settings);
    EXPECT_EQ(FO::Presets::saved(settings).keys(), (QStringList{"Last time", "Recommended"}));
    // Each name is offered once, although presets called "Recommended" and "Last time" are stored
    // as well.
    EXPECT_EQ(FO::Presets::startChoices(settings), (QStringList{"Last time", "Recommended", "Big conference (example)"}));
    EXPECT_EQ(FO::Presets::startFrom("Recommended", settings), FO::Setup::recommended());
    // The setup with 7 comes from setStartHere(); the preset of the same name was saved with 9.
    EXPECT_EQ(FO::Presets::startFrom("Last time", settings), withDays(7));
}

TEST(OrganiserPresets, lastTimeThatDoesNotReadIsNone)
{
    // The first value is valid JSON but lacks the fields of a setup, the second is a string, and
    // the third is an array.
    for (const QVariant &value : {QVariant(QByteArray("{}")), QVariant(QString("x")), QVariant(QByteArray("[1]"))}) {
        Defaults settings;
        settings.setValue("folderOrganiserLastTime", value);
        EXPECT_FALSE(FO::Presets::startHere(settings));
        // Only the two built-in choices are left, so "Last time" isn't offered when it can't be
        // read.
        EXPECT_EQ(FO::Presets::startChoices(settings).size(), 2);
    }
}
