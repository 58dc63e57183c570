/*
 * Checks the pieces of the Variables templates one at a time, without a photo context: the
 * modifiers, the date keywords, the Associated Press months, the recognition of IPTC names, and
 * the two shared values, user variables and clipboard text. Tables of rows go through one
 * function, and a failure prints the row it came from. The date tests set the zone or the locale
 * where the result depends on it. The state tests change values that outlive them, so they clear
 * them before they end.
 */
#include "KorveloCore/Metadata/Templates/Variables.h"

#include "Platform/Settings/Defaults.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// 2024-05-08 14:03:07.250 in Europe/Berlin (summer time, +0200).
QDateTime berlinAfternoon()
{
    // Built in UTC, two hours behind the expected rows, so the 14 for hour24 shows that dateParts
    // converts to the current zone.
    return QDateTime(QDate(2024, 5, 8), QTime(12, 3, 7, 250), Qt::UTC);
}

} // namespace

TEST(VariablesModify, RangesCaseAndReplace)
{
    struct Case { const char *name; QString value; QString modifiers; QString expected; };
    const QString accented = QStringLiteral("e\u0301");
    // A range is start and count, and a negative number counts from the end: 0,-4 on the 12
    // characters of DSC01234.ARW stops at 8 and gives DSC01234. A number that overflows is
    // dropped, so 99999999999999999999,2 leaves 2 alone, which then is the start and gives cdef.
    // Pieces run from left to right, but tr: takes the rest of the text, colons included, so it
    // can only come last. Its first unescaped slash parts search from replacement: tr:a/b/c puts
    // b/c for a.
    const Case cases[] = {
        {"first four", "DSC01234.ARW", "0,4", "DSC0"},
        {"last three", "DSC01234.ARW", "-3", "ARW"},
        {"drop two", "DSC01234.ARW", "2", "C01234.ARW"},
        {"drop last four", "DSC01234.ARW", "0,-4", "DSC01234"},
        {"start beyond", "DSC01234.ARW", "20", ""},
        {"negative beyond", "abc", "-10,2", "ab"},
        {"count beyond", "abc", "1,99", "bc"},
        {"negative count before start", "abcdef", "4,-3", ""},
        {"huge numbers", "abc", "9223372036854775807,9223372036854775807", ""},
        {"overflowing number is dropped", "abcdef", "99999999999999999999,2", "cdef"},
        {"no number keeps the value", "abc", "-,x", "abc"},
        {"a lone minus", "abc", "-", "abc"},
        {"empty pieces", "abc", ":::", "abc"},
        {"empty instruction", "abc", "tr:", "abc"},
        {"extra numbers ignored", "abcdef", "1,2,3,4", "bc"},
        {"empty pieces dropped", "abcdef", "1,,2,", "bc"},
        {"not a range unless it starts with a digit or minus", "abcdef", ",1", "abcdef"},
        {"characters, not code units", accented + accented + "x", "1,1", accented},
        {"range then upper", "filename", "0,3:UC", "FIL"},
        {"uc is not UC", "Model", "uc", "Model"},
        {"lower", "MoDel", "lc", "model"},
        {"capitalised words", "jean-luc o'NEIL\tx", "PC", "Jean-luc O'neil\tX"},
        {"unknown pieces ignored", "abc", "zz:UC:qq", "ABC"},
        {"replace", "a-b-a", "tr:a/b/c", "b/c-b-b/c"},
        {"escaped slashes separate nothing", "a/b", "tr:\\/\\/", "a/b"},
        {"escaped slash searched", "a/b", "tr:\\//_", "a_b"},
        {"trailing backslash dropped", "ab", "tr:a/x\\", "xb"},
        {"empty search", "ab", "tr:/x", "ab"},
        {"colons belong to the instruction", "a:b", "tr::/-:UC", "a-:UCb"},
        {"range, case and replace", "alpha beta gamma", "0,10:UC:tr: /_", "ALPHA_BETA"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Variables::modify(c.value, c.modifiers), c.expected) << c.name;
}

TEST(VariablesDates, KeywordsInTheCurrentZone)
{
    ScopedTimeZone zone("Europe/Berlin");
    // The short date follows the desktop's locale: these rows are the United States' forms.
    const ScopedEnvironmentVariable dates("LC_ALL", "en_US.UTF-8");
    const QDateTime date = berlinAfternoon();
    struct Case { const char *keyword; const char *expected; };
    const Case cases[] = {
        {"datemil", "8 May 2024"}, {"datesort", "20240508"}, {"datesortdash", "2024-05-08"},
        {"year2", "24"}, {"year4", "2024"}, {"month", "5"}, {"month0", "05"}, {"monthname", "May"},
        {"monthname3", "May"}, {"monthnameap", "May"}, {"day", "8"}, {"day0", "08"},
        {"dow", "Wednesday"}, {"dow3", "Wed"}, {"hour", "2"}, {"hour0", "02"}, {"hour24", "14"},
        {"minute", "03"}, {"second", "07"}, {"ampm", "PM"}, {"time", "14:03:07"},
        {"timesort", "140307"}, {"timesortdash", "14-03-07"}, {"timesortlong", "140307250"},
        {"date", "5/8/24"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Variables::dateParts(QLatin1String(c.keyword), date), QLatin1String(c.expected)) << c.keyword;
    // An unknown keyword and a missing date both give no value, which differs from an empty text.
    EXPECT_EQ(Variables::dateParts("nosuch", date), std::nullopt);
    EXPECT_EQ(Variables::dateParts("datesort", std::nullopt), std::nullopt);
    // The IPTC form puts the zone's offset after the time and knows its keywords by the iptc
    // prefix, so plain year2 gives nothing.
    EXPECT_EQ(Variables::iptcDateValue("iptctime", date), "140307+0200");
    EXPECT_EQ(Variables::iptcDateValue("iptcyear2", date), "24");
    EXPECT_EQ(Variables::iptcDateValue("year2", date), std::nullopt);
}

TEST(VariablesDates, AssociatedPressMonths)
{
    const char *expected[] = {"Jan.", "Feb.", "March", "April", "May", "June",
                              "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."};
    // Midday on the 15th stays in the same month in whatever zone the test runs.
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(Variables::apMonth(QDateTime(QDate(2024, month, 15), QTime(12, 0), Qt::UTC)), QLatin1String(expected[month - 1]));
    EXPECT_EQ(Variables::apMonth(std::nullopt), std::nullopt);
}

TEST(VariablesDates, ShortDateFollowsTheUsersLocale)
{
    const QByteArray previous = qgetenv("LC_ALL");
    qputenv("LC_ALL", "de_DE.UTF-8");
    // Evaluated between the two changes, since the locale has to be German during the call itself.
    const std::optional<QString> german = Variables::dateParts("date", berlinAfternoon());
    qputenv("LC_ALL", previous);
    EXPECT_EQ(german, "08.05.24");
}

TEST(VariablesNames, UsesIPTCAndIPTCField)
{
    struct Case { const char *text; bool expected; };
    // A name counts only directly after an opening brace, so a leading space or missing braces
    // give false; one IPTC name among others is enough.
    const Case cases[] = {
        {"{caption}", true}, {"{CAPT:0,4}", true}, {"{suppcat9}", true}, {"{label}", true},
        {"{iptcyear4}", true}, {"{itim}", true}, {"x {model} {city|x}", true},
        {"{model} {filename}", false}, {"{ caption}", false}, {"caption", false}, {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Variables::usesIPTC(QLatin1String(c.text)), c.expected) << c.text;
    EXPECT_EQ(Variables::iptcField("HDLN"), "Headline");
    EXPECT_EQ(Variables::iptcField("name"), "Creator/Photographer");
    EXPECT_EQ(Variables::iptcField("model"), std::nullopt);
}

TEST(VariablesState, UserVariablesAreReadAfreshAndMustAllBeTexts)
{
    EXPECT_TRUE(Variables::userVariables().isEmpty());
    Variables::setUserVariables({{"jobname", "Smith wedding"}});
    EXPECT_EQ(Variables::userVariables().value("jobname"), "Smith wedding");
    // One value that is not a text, here the number 3, voids the whole map, jobname included.
    Defaults::standard().setValue("userVariables", QVariantMap{{"jobname", "x"}, {"clientname", qint64(3)}});
    EXPECT_TRUE(Variables::userVariables().isEmpty());
    Defaults::standard().setValue("userVariables", QStringLiteral("not a dictionary"));
    EXPECT_TRUE(Variables::userVariables().isEmpty());
    // Leaves no user variables behind; this test itself begins by expecting none.
    Defaults::standard().remove("userVariables");
}

TEST(VariablesState, ClipboardProviderIsReadFromAnyThread)
{
    EXPECT_EQ(Variables::clipboardText(), QString());
    Variables::setClipboardProvider([] { return QStringLiteral("pasted"); });
    QString seen;
    std::thread worker([&] { seen = Variables::clipboardText(); });
    // The worker writes to seen by reference, so it has to end before seen is read.
    worker.join();
    EXPECT_EQ(seen, "pasted");
    // A provider stays set after the test, so one that gives empty text takes its place.
    Variables::setClipboardProvider([] { return QString(); });
}
