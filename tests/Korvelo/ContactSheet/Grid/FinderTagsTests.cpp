/*
 * Checks how a folder's tags are read into colour numbers and drawn as dots. A tag list stored in
 * an extended attribute is parsed into distinct numbers, a number picks a colour from a table, and
 * the view draws the last few as overlapping dots. Parsing is tested on plain bytes, while the
 * reading test needs a file system that keeps user attributes and is skipped elsewhere. Folder
 * reads go through the tags' own queue.
 */
#include "Korvelo/ContactSheet/Grid/FinderTags.h"
#include "Korvelo/ContactSheet/Grid/TagDotsView.h"
#include "Platform/Settings/Defaults.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/xattr.h>

namespace {

struct ParseCase
{
    // Becomes part of the test's name, so it may hold only letters and digits and must differ from
    // the other rows.
    const char *name;
    // Built from a literal, the bytes end at the first null; a row that needs a null inside has to
    // give its length, as in QByteArray("Red\0", 4).
    QByteArray attribute;
    QList<int> numbers;
};

class FinderTagsParse : public testing::TestWithParam<ParseCase>
{
};

// Sets the folder's tags; false when the file system keeps no user attributes.
bool tag(const QString &folder, const QByteArray &tags)
{
    // Flags of 0 create the attribute or replace an existing one. The size leaves out the
    // terminating null, and a failure leaves its reason in errno for the skip message.
    return ::setxattr(QFile::encodeName(folder).constData(), FinderTags::attribute, tags.constData(),
                      size_t(tags.size()), 0)
           == 0;
}

} // namespace

TEST_P(FinderTagsParse, GivesDistinctColourNumbersInListedOrder)
{
    EXPECT_EQ(FinderTags::parse(GetParam().attribute), GetParam().numbers);
}

// Entries are separated by commas. A number after a line feed counts if it is from 1 to 7,
// whatever the name; without one, the name must be exactly a colour, apart from case and outer
// spaces. In "Green,Red\n6,Green" the first entry gives 2, the second 6, and the third repeats 2
// and is dropped.
INSTANTIATE_TEST_SUITE_P(
    Entries, FinderTagsParse,
    testing::Values(
        ParseCase{"NumberedTagsAndOneWithoutColour", "Red\n6,Project,Blue\n4", {6, 4}},
        ParseCase{"RepeatedNumberCountsOnce", "Red\n6,Crimson\n6", {6}},
        ParseCase{"BadNumbersAreSkipped", "A\n9,B\n0,C\nx,D\n,E\n-7,F\n6x", {}},
        ParseCase{"SignedNumber", "Fire\n+7", {7}},
        ParseCase{"TwoLineFeedsAreSkipped", "Two\nlines\n5,Green\n2", {2}},
        ParseCase{"ColourNamesCaseAside", "red,BLUE,Gray,grey,Purple,Yellow,Orange,Green", {6, 4, 1, 3, 5, 7, 2}},
        ParseCase{"NamesThatAreNoColour", "Client,Reds,Wedding", {}},
        ParseCase{"SpacesAroundNames", " Red , Blue", {6, 4}},
        ParseCase{"NameAndNumberMixed", "Green,Red\n6,Green", {2, 6}},
        ParseCase{"StoredWithTerminator", QByteArray("Red\0", 4), {6}},
        ParseCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<ParseCase> &info) { return info.param.name; });

TEST(FinderTags, ReadsTheFoldersAttributeOnItsQueue)
{
    QTemporaryDir root;
    const QString tagged = root.filePath("Tagged");
    const QString plain = root.filePath("Plain");
    ASSERT_TRUE(QDir().mkpath(tagged) && QDir().mkpath(plain));
    if (!tag(tagged, "Red,Client,Blue\n4"))
        GTEST_SKIP() << "the file system keeps no user attributes: " << std::strerror(errno);
    ASSERT_TRUE(QFile::link(tagged, root.filePath("Link")));

    EXPECT_EQ(FinderTags::queue().name(), "app.korvelo.findertags");
    const auto read = [](const QString &folder) {
        // sync waits for the result, so capturing the folder by reference is enough.
        return FinderTags::queue().sync([&] { return FinderTags::colourNumbers(folder); });
    };
    EXPECT_EQ(read(tagged), QList<int>({6, 4}));
    EXPECT_EQ(read(root.filePath("Link")), QList<int>({6, 4})) << "symbolic links are followed";
    EXPECT_TRUE(read(plain).isEmpty()) << "no attribute";
    EXPECT_TRUE(read(root.filePath("Gone")).isEmpty()) << "no folder";
    // An attribute that exists but holds no bytes is a different case from the missing one above,
    // and must also give no colours.
    ASSERT_TRUE(tag(plain, ""));
    EXPECT_TRUE(read(plain).isEmpty()) << "an empty attribute";
}

TEST(FinderTags, EnabledUnlessTheSettingIsFalse)
{
    Defaults &defaults = Defaults::standard();
    const QString key = QStringLiteral("navigatorFinderTags");
    // Only a stored boolean false turns the tags off. A text "no" or an integer 0 is not taken as
    // false.
    const std::pair<QVariant, bool> cases[] = {
        {QVariant(), true}, {false, false}, {true, true}, {QStringLiteral("no"), true}, {qint64(0), true}};
    for (const auto &[stored, enabled] : cases) {
        defaults.setValue(key, stored);
        EXPECT_EQ(FinderTags::enabled(), enabled) << qPrintable(stored.toString());
    }
    defaults.remove(key);
}

TEST(FinderTags, ColourOfANumberClampsToTheTable)
{
    // Number 0 means no colour and is fully transparent. Numbers below it act as 0, and numbers
    // above 7 act as 7.
    EXPECT_EQ(FinderTags::color(0).alpha(), 0);
    EXPECT_EQ(FinderTags::color(-1), FinderTags::color(0));
    EXPECT_EQ(FinderTags::color(9), FinderTags::color(7));
    EXPECT_EQ(FinderTags::color(6).rgb(), qRgb(255, 59, 48));
    QSet<QRgb> distinct;
    for (int number = 1; number <= 7; ++number)
        distinct.insert(FinderTags::color(number).rgba());
    EXPECT_EQ(distinct.size(), 7);
}

TEST(TagDotsView, WidthGrowsWithUpToThreeDots)
{
    TagDotsView view;
    // The first dot takes 9 points and each further one adds 5, up to three: 9, 14, 19. Five
    // colours still take 19.
    const std::pair<QList<int>, int> widths[] = {
        {{}, 0}, {{6}, 9}, {{6, 4}, 14}, {{6, 4, 2}, 19}, {{6, 4, 2, 1, 3}, 19}};
    for (const auto &[colours, width] : widths) {
        view.setColours(colours);
        EXPECT_EQ(view.sizeHint(), QSize(width, 9)) << colours.size() << " colours";
    }
}

TEST(TagDotsView, DrawsTheLastThreeColoursEachOverTheEarlier)
{
    TagDotsView view;
    view.setColours({1, 2, 6, 4, 7});
    // Taller than the 9 points the view asks for, so the dots have (15 - 9) / 2 = 3 empty rows
    // above them and their centres lie on row 7.
    view.resize(view.sizeHint().width(), 15);
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Drawing children only leaves out the window background, which would otherwise fill the
    // transparent image and spoil the alpha check at the end.
    view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    const int middle = 7;
    // Each dot's centre lies left of the next dot's edge.
    EXPECT_EQ(image.pixelColor(4, middle).rgb(), FinderTags::color(6).rgb());
    // The dots start at x = 0, 5 and 10 and are 9 wide, so their centres are at 4, 9 and 14. The
    // pixel at x = 7 below lies in both of the first two.
    EXPECT_EQ(image.pixelColor(9, middle).rgb(), FinderTags::color(4).rgb());
    EXPECT_EQ(image.pixelColor(14, middle).rgb(), FinderTags::color(7).rgb());
    // Where the second dot's left part lies over the first, the second shows.
    EXPECT_EQ(image.pixelColor(7, middle).rgb(), FinderTags::color(4).rgb());
    EXPECT_EQ(image.pixelColor(4, 0).alpha(), 0) << "centred vertically in a taller view";
}
