/*
 * Checks which copy and move choices survive from one opening to the next, and which folder a
 * photo is sent to. Each test clears the stored copy settings, builds a CopyModel over one photo
 * in /shoot/day1, and compares its fields or the result of target(). The settings tests write
 * through save() or straight into Defaults::standard() before building the model that must read
 * them back. The target tests run one body over a table of destinations, typed subfolders and City
 * values.
 */
#include "Korvelo/ExportWindow/CopyModel.h"

#include "Platform/Settings/Defaults.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The tests share the one Defaults::standard() store, so a stored key missing from this list would
// carry a choice from one test into the next. Moving and replacing have no entry: the tests expect
// both to start off at each opening.
const QStringList copyKeys{"copyPairing", "copyWAV", "copyApplyTemplate", "copyRenameOn", "copyRename",
                           "copyDestination", "copySubfolder", "copyFolder", "copyFolderSub", "copyOpenAfter"};

// Clears on entry against leftovers and again when the scope ends, even if a failed assertion
// leaves the test early. Declare it before the first model(), which would otherwise pick up old
// settings.
struct CleanCopyKeys
{
    CleanCopyKeys() { clear(); }
    ~CleanCopyKeys() { clear(); }
    static void clear()
    {
        for (const QString &key : copyKeys)
            Defaults::standard().remove(key);
    }
};

// The callback holds its own copies of the list and the city, so target() can still rely on it
// after this helper has returned.
CopyModel model(const QString &city = QString())
{
    const QList<Photo> photos{Photo(QStringLiteral("/shoot/day1/IMG_1.CR2"))};
    return CopyModel(photos, [photos, city](int i) {
        Variables::Context context(photos.at(i).url(), PhotoInfo());
        context.iptc.insert(QStringLiteral("City"), city);
        return context;
    });
}

TEST(CopyModel, FirstOpeningHasTheDefaults)
{
    CleanCopyKeys clean;
    const CopyModel m = model();
    EXPECT_EQ(m.pairing, FileOps::Pairing::both);
    EXPECT_FALSE(m.move);
    EXPECT_FALSE(m.overwrite);
    EXPECT_TRUE(m.copyWAV);
    EXPECT_FALSE(m.applyTemplate);
    EXPECT_FALSE(m.renameOn);
    EXPECT_EQ(m.renameTemplate, QStringLiteral("{filenamebase}"));
    EXPECT_EQ(m.destination, CopyModel::Destination::pick);
    EXPECT_EQ(m.subfolder, QStringLiteral("Picks"));
    EXPECT_EQ(m.folder, std::nullopt);
    EXPECT_EQ(m.folderSub, QString());
    EXPECT_FALSE(m.openAfter);
}

// Each value set here differs from its first-opening default, so a choice that save() drops shows
// up as a default in the second model.
TEST(CopyModel, ChoicesAreKeptButMovingAndReplacingStartOffAgain)
{
    CleanCopyKeys clean;
    CopyModel m = model();
    m.pairing = FileOps::Pairing::jpegOnly;
    m.move = true;
    m.overwrite = true;
    m.copyWAV = false;
    m.applyTemplate = true;
    m.renameOn = true;
    m.renameTemplate = QStringLiteral("{datesort}");
    m.destination = CopyModel::Destination::folder;
    m.subfolder = QStringLiteral("Album");
    m.folder = QStringLiteral("/delivery");
    m.folderSub = QStringLiteral("{city}");
    m.openAfter = true;
    m.save();

    const CopyModel again = model();
    EXPECT_EQ(again.pairing, FileOps::Pairing::jpegOnly);
    EXPECT_FALSE(again.move);
    EXPECT_FALSE(again.overwrite);
    EXPECT_FALSE(again.copyWAV);
    EXPECT_TRUE(again.applyTemplate);
    EXPECT_TRUE(again.renameOn);
    EXPECT_EQ(again.renameTemplate, QStringLiteral("{datesort}"));
    EXPECT_EQ(again.destination, CopyModel::Destination::folder);
    EXPECT_EQ(again.subfolder, QStringLiteral("Album"));
    EXPECT_EQ(again.folder, QStringLiteral("/delivery"));
    EXPECT_EQ(again.folderSub, QStringLiteral("{city}"));
    EXPECT_TRUE(again.openAfter);
}

TEST(CopyModel, SettingsOfTheWrongTypeReadAsTheirDefaults)
{
    CleanCopyKeys clean;
    Defaults &d = Defaults::standard();
    // The text "no" is not a boolean, so it must leave copyWAV at true rather than switch it off.
    d.setValue(QStringLiteral("copyWAV"), QStringLiteral("no"));
    d.setValue(QStringLiteral("copyPairing"), QStringLiteral("Process everything"));
    d.setValue(QStringLiteral("copyDestination"), 3);
    const CopyModel m = model();
    EXPECT_TRUE(m.copyWAV);
    EXPECT_EQ(m.pairing, FileOps::Pairing::both);
    EXPECT_EQ(m.destination, CopyModel::Destination::pick);
}

// `typed` fills both m.subfolder and m.folderSub, and `destination` decides which one counts.
// Without `target` the row expects no folder at all. gtest builds the test's name from `name`, so
// it must be unique and free of spaces and punctuation.
struct TargetCase
{
    const char *name;
    CopyModel::Destination destination;
    const char *typed;
    const char *city;
    std::optional<const char *> folder;
    std::optional<const char *> picked;
    std::optional<const char *> target;
};

class CopyTargets : public testing::TestWithParam<TargetCase>
{
};

TEST_P(CopyTargets, EveryCopyLandsInsideTheFolderMeant)
{
    CleanCopyKeys clean;
    const TargetCase &c = GetParam();
    CopyModel m = model(QString::fromUtf8(c.city));
    m.destination = c.destination;
    m.subfolder = QString::fromUtf8(c.typed);
    m.folderSub = QString::fromUtf8(c.typed);
    if (c.folder)
        m.folder = QString::fromUtf8(*c.folder);
    const std::optional<QString> picked = c.picked ? std::optional(QString::fromUtf8(*c.picked)) : std::nullopt;
    const std::optional<QString> expected = c.target ? std::optional(QString::fromUtf8(*c.target)) : std::nullopt;
    EXPECT_EQ(m.target(0, picked), expected);
}

using D = CopyModel::Destination;
// Slashes typed by the user split the path, while those inside a variable's value must not.
// "{city}/x" with the city "Paris/France" gives Paris-France/x below /shoot/day1. A value can't
// climb out either: "../../etc" ends as /shoot/day1/etc, and ".." leaves nothing, so the photo's
// own folder is the target.
INSTANTIATE_TEST_SUITE_P(
    Destinations, CopyTargets,
    testing::Values(
        TargetCase{"Original", D::original, "", "", std::nullopt, std::nullopt, "/shoot/day1"},
        TargetCase{"Subfolder", D::subfolder, "Picks", "", std::nullopt, std::nullopt, "/shoot/day1/Picks"},
        TargetCase{"EmptyPiecesDropped", D::subfolder, "a//b/", "", std::nullopt, std::nullopt, "/shoot/day1/a/b"},
        TargetCase{"SpacesOnly", D::subfolder, "   ", "", std::nullopt, std::nullopt, "/shoot/day1"},
        TargetCase{"InnerSpacesKept", D::subfolder, "Best of", "", std::nullopt, std::nullopt, "/shoot/day1/Best of"},
        TargetCase{"UnknownVariableAsTyped", D::subfolder, "{nosuch}", "", std::nullopt, std::nullopt,
                   "/shoot/day1/{nosuch}"},
        TargetCase{"ValueClimbingOut", D::subfolder, "{city}", "../../etc", std::nullopt, std::nullopt,
                   "/shoot/day1/etc"},
        TargetCase{"ValueWithSlash", D::subfolder, "{city}/x", "Paris/France", std::nullopt, std::nullopt,
                   "/shoot/day1/Paris-France/x"},
        TargetCase{"ValueWithLineFeed", D::subfolder, "{city}", "Paris\nFrance", std::nullopt, std::nullopt,
                   "/shoot/day1/Paris-France"},
        TargetCase{"HiddenName", D::subfolder, "{city}", ".hidden", std::nullopt, std::nullopt,
                   "/shoot/day1/hidden"},
        TargetCase{"DotsOnly", D::subfolder, "{city}", "..", std::nullopt, std::nullopt, "/shoot/day1"},
        TargetCase{"ThisFolder", D::folder, "", "", "/delivery", std::nullopt, "/delivery"},
        TargetCase{"ThisFolderWithSub", D::folder, "{city}", "Lyon", "/delivery", std::nullopt, "/delivery/Lyon"},
        TargetCase{"ThisFolderClimbingOut", D::folder, "{city}", "../..", "/delivery", std::nullopt, "/delivery"},
        TargetCase{"ThisFolderUnset", D::folder, "", "", std::nullopt, std::nullopt, std::nullopt},
        TargetCase{"Picked", D::pick, "", "", std::nullopt, "/picked", "/picked"},
        TargetCase{"NothingPicked", D::pick, "", "", std::nullopt, std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<TargetCase> &info) { return std::string(info.param.name); });

} // namespace
