/*
 * Checks the wording shown before, during and after a run: the form's lines and labels, the time
 * left, and the summary. The functions under test take plain values, so no files, settings or
 * windows are needed. Expected texts are compared whole, so any change in wording, spacing or
 * rounding has to be made here too.
 */
#include "Korvelo/SpaceSaver/SpaceSaverTexts.h"

#include "tests/support/ImageFiles.h"

#include <gtest/gtest.h>

namespace {

// One figure serves as both the present size and the size needed to look untouched.
SpaceSaver::Estimate photo(int width, int height, qint64 autoBytes)
{
    return SpaceSaver::Estimate{QStringLiteral("/p.jpg"), width, height, autoBytes, autoBytes};
}

SpaceSaver::Result result(const char *name, qint64 before, qint64 after, SpaceSaver::Outcome outcome)
{
    return SpaceSaver::Result{QString::fromUtf8(name), QString::fromUtf8(name), before, after, outcome};
}

} // namespace

TEST(SpaceSaverTexts, TheFormsWords)
{
    using namespace SpaceSaverTexts;
    EXPECT_EQ(countLine(1, 2'340'000, 0), QStringLiteral("1 JPEG · 2.3 MB"));
    EXPECT_EQ(countLine(10, 84'000'000, 2), QStringLiteral("10 JPEGs · 84 MB · 2 other files left alone"));
    EXPECT_EQ(countLine(2, 0, 1), QStringLiteral("2 JPEGs · 0.0 MB · 1 other file left alone"));

    EXPECT_EQ(saveText(10'000'000, std::nullopt), QStringLiteral("Save Space"));
    EXPECT_EQ(saveText(10'000'000, 10'000'000), QStringLiteral("Save Space"));
    // 10,000,000 less 7,660,000 is 2,340,000 bytes. Without an estimate, or with nothing to gain,
    // the button names no amount.
    EXPECT_EQ(saveText(10'000'000, 7'660'000), QStringLiteral("Save 2.3 MB"));

    const QList<SpaceSaver::Estimate> three{photo(4000, 3000, 17'000'000), photo(6000, 4000, 30'000'000), photo(6000, 4000, 1)};
    EXPECT_EQ(warningLine(three, 19, QStringLiteral("15")),
              QStringLiteral("3 photos (up to 6000 × 4000 px) need up to 19 MB to look untouched. At 15 MB they would lose visible quality."));
    // The limit appears as the user typed it, comma included, and the verbs follow the number of
    // photos.
    EXPECT_EQ(warningLine({photo(3000, 2000, 9'000'000)}, 9, QStringLiteral("8,5")),
              QStringLiteral("1 photo (up to 3000 × 2000 px) needs up to 9 MB to look untouched. At 8,5 MB it would lose visible quality."));

    // The largest photo needs 30 MB and the limit is 15 MB. Half the pixels means each side times
    // about 0.707, so 6000 becomes about 4243, shown as 4200.
    EXPECT_EQ(tooBigLabel(SpaceSaver::TooBig::shrink, three, 15'000'000, QStringLiteral("15")),
              QStringLiteral("Make them smaller to fit (about 6000 → 4200 px)"));
    EXPECT_EQ(tooBigLabel(SpaceSaver::TooBig::fitAnyway, three, 15'000'000, QStringLiteral("15")),
              QStringLiteral("Fit 15 MB at full size (visible loss)"));
    EXPECT_EQ(tooBigLabel(SpaceSaver::TooBig::leave, three, 15'000'000, QStringLiteral("15")), QStringLiteral("Leave them as they are"));
}

TEST(SpaceSaverTexts, TimeLeft)
{
    using namespace SpaceSaverTexts;
    // The total is 10 photos. Four in 20 seconds is 5 seconds each, so the remaining 6 take 30.
    // Four in 50 seconds leaves 75 seconds, shown as 1 minute. Half a second into a run, or with
    // no photo done, there is no text.
    const struct
    {
        double elapsed;
        int done;
        const char *text;
    } rows[] = {{20, 4, "About 30 seconds left"}, {120, 4, "About 3 minutes left"}, {50, 4, "About 1 minutes left"},
                {0.5, 9, ""}, {5, 0, ""}};
    for (const auto &row : rows)
        EXPECT_EQ(timeLeft(row.elapsed, row.done, 10), QString::fromUtf8(row.text)) << row.elapsed << " " << row.done;
}

TEST(SpaceSaverTexts, TheSummarysFiguresChipsAndBiggestSavings)
{
    using namespace SpaceSaverTexts;
    using SpaceSaver::Kept;
    const QList<SpaceSaver::Result> results{
        result("/a/one.jpg", 10, 5, Kept::saved),           result("/a/two.jpg", 10, 5, Kept::saved),
        result("/a/three.jpg", 20, 4, SpaceSaver::Shrunk{2000, 1333}), result("/a/four.jpg", 8, 8, Kept::alreadySmall),
        result("/a/five.jpg", 9, 9, SpaceSaver::Failed{QStringLiteral("CMYK JPEG")}), result("/a/six.jpg", 7, 7, Kept::signedPhoto),
    };
    // Eight photos were planned and six have results, which gives the "2 not done" after the stop;
    // the failed one is counted apart. "3 smaller" takes in the photo whose pixels were reduced.
    const Summary s = Summary::of(results, 8);
    EXPECT_EQ(s.before, 64);
    EXPECT_EQ(s.after, 38);
    // 26 of 64 bytes saved is 40.6 percent, rounded to 41.
    EXPECT_EQ(s.percentage(), 41);
    EXPECT_EQ(s.chips(), QStringList({"3 smaller", "1 made smaller in pixels", "1 already small",
                                      "1 kept as they were: Content Credentials", "Stopped: 2 not done", "1 not done"}));
    EXPECT_EQ(s.failures, QStringList{"five.jpg: CMYK JPEG"});
    EXPECT_EQ(Summary::of({}, 0).chips(), QStringList{"No problems"});
    // Nothing before means nothing to divide by, and the answer is 0.
    EXPECT_EQ(Summary::of({}, 0).percentage(), 0);

    QList<SpaceSaver::Result> seven;
    // Photo 3 saves 90 and the other six save 50 each. The list holds six, so it reads 3, 0, 1, 2,
    // 4, 5 and the last photo drops out.
    for (int i = 0; i < 7; ++i)
        seven.append(result(QByteArray::number(i).constData(), 100, i == 3 ? 10 : 50, Kept::saved));
    const QList<SpaceSaver::Result> top = biggest(seven);
    ASSERT_EQ(top.size(), 6);
    EXPECT_EQ(top.at(0).source, QStringLiteral("3"));
    EXPECT_EQ(top.at(1).source, QStringLiteral("0")) << "equal savings keep the results' order";
    EXPECT_EQ(top.at(5).source, QStringLiteral("5"));
}
