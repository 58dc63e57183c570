/*
 * Checks how a FindQuery decides whether a photo matches, which regular expressions it builds, how
 * loosely it compares words found in photos, and what it puts in place of the text it finds. The
 * match decisions are a table of named cases run against one shared set of field values, so a case
 * states just the query, file name and photo words. The remaining tests call the pattern,
 * near-match and replacement functions directly, where exact patterns and edited values can be
 * compared.
 */
#include "KorveloCore/Metadata/EditingAids/FindQuery.h"

#include <gtest/gtest.h>

namespace {

using Words = FindQuery::Words;
using Values = QMap<QString, QString>;
using Changes = QMap<QString, std::optional<QString>>;

// Sets just the text and the word mode. The other options keep their defaults, which the cases
// rely on: every place is searched, case is ignored and the text isn't a regular expression.
FindQuery query(const QString &text, Words words = Words::Phrase)
{
    FindQuery q;
    q.text = text;
    q.words = words;
    return q;
}

// "2012" is there for the digit guard cases, and "Anna and Ben" separates a phrase from words that
// merely both occur.
const Values photoValues = {
    {QStringLiteral("Headline"), QStringLiteral("Wedding at St. Mary's")},
    {QStringLiteral("Description/Caption"), QStringLiteral("Anna and Ben, summer 2012")},
    {QStringLiteral("City"), QStringLiteral("Zürich")},
};

struct MatchCase
{
    // Becomes part of the GoogleTest name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char *name;
    FindQuery query;
    QString filename;
    QStringList photoWords;
    bool matches;
};

class FindQueryMatch : public testing::TestWithParam<MatchCase>
{
};

// Works on its own copy, so a table row can adjust a query within an expression. The plain
// function pointer accepts a lambda only if it captures nothing.
FindQuery changedQuery(FindQuery q, void (*change)(FindQuery &))
{
    change(q);
    return q;
}

} // namespace

TEST_P(FindQueryMatch, Decides)
{
    const MatchCase &c = GetParam();
    EXPECT_EQ(c.query.matches(c.filename, photoValues, c.photoWords), c.matches);
}

// The digit guard applies to photo words but not to field values: "12" is found in the caption's
// "2012", not in the photo word "2012", yet it is found in "no 12". Near matching is also for
// photo words: "CATHEDRAI" is one letter away from "cathedral". Case sensitivity or whole words
// turns it off, and a term with a digit never uses it, or "a1234" would find "a1235". For a
// regular expression the word mode is ignored: "an+a ben" stays one pattern and fails on "Anna and
// Ben".
INSTANTIATE_TEST_SUITE_P(
    FindQuery, FindQueryMatch,
    testing::Values(
        MatchCase{"BlanksMatchNothing", query("   "), "IMG_1.JPG", {}, false},
        MatchCase{"BrokenRegexMatchesNothing", changedQuery(query("(wed"), [](FindQuery &q) { q.regex = true; }), "a", {}, false},
        MatchCase{"PhraseInAField", query("at st."), "IMG_1.JPG", {}, true},
        MatchCase{"PhraseMustStayTogether", query("Anna Ben"), "IMG_1.JPG", {}, false},
        MatchCase{"AllWordsAcrossFields", query("anna zürich", Words::All), "IMG_1.JPG", {}, true},
        MatchCase{"AllWordsNeedsEach", query("anna paris", Words::All), "IMG_1.JPG", {}, false},
        MatchCase{"AnyWordIsEnough", query("anna paris", Words::Any), "IMG_1.JPG", {}, true},
        MatchCase{"FieldValuesHaveNoDigitGuard", query("12"), "IMG_1.JPG", {}, true},
        MatchCase{"PhotoWordsHaveADigitGuard",
                  changedQuery(query("12"), [](FindQuery &q) { q.fields = {FindQuery::wordsInPhotos}; }), "IMG_1.JPG", {"2012"}, false},
        MatchCase{"PhotoWordNumberWhole",
                  changedQuery(query("12"), [](FindQuery &q) { q.fields = {FindQuery::wordsInPhotos}; }), "IMG_1.JPG", {"no 12"}, true},
        MatchCase{"NearOneSubstitution",
                  changedQuery(query("cathedral"), [](FindQuery &q) { q.fields = {FindQuery::wordsInPhotos}; }), "x", {"CATHEDRAI"}, true},
        MatchCase{"NearIgnoresAccents",
                  changedQuery(query("Mariée"), [](FindQuery &q) { q.fields = {FindQuery::wordsInPhotos}; }), "x", {"MARIEF"}, true},
        MatchCase{"CaseSensitiveTurnsNearOff",
                  changedQuery(query("cathedral"), [](FindQuery &q) { q.fields = {FindQuery::wordsInPhotos}; q.caseSensitive = true; }),
                  "x", {"CATHEDRAI"}, false},
        MatchCase{"WholeWordsTurnsNearOff",
                  changedQuery(query("cathedral"), [](FindQuery &q) { q.fields = {FindQuery::wordsInPhotos}; q.wholeWords = true; }),
                  "x", {"cathedrai"}, false},
        MatchCase{"NumberTermsAreNeverNear",
                  changedQuery(query("a1234"), [](FindQuery &q) { q.fields = {FindQuery::wordsInPhotos}; }), "x", {"a1235"}, false},
        MatchCase{"EverywhereIncludesFileName", query("img_7"), "IMG_7.JPG", {}, true},
        MatchCase{"EverywhereIncludesPhotoWords", query("exit"), "x", {"EXIT"}, true},
        MatchCase{"OnlyFileName", changedQuery(query("anna"), [](FindQuery &q) { q.fields = {FindQuery::filename}; }), "IMG_1.JPG", {}, false},
        MatchCase{"OnlyOneField", changedQuery(query("anna"), [](FindQuery &q) { q.fields = {"Headline"}; }), "IMG_1.JPG", {}, false},
        MatchCase{"WholeWords", changedQuery(query("ann"), [](FindQuery &q) { q.wholeWords = true; }), "x", {}, false},
        MatchCase{"WholeWordsUnicode", changedQuery(query("zürich"), [](FindQuery &q) { q.wholeWords = true; }), "x", {}, true},
        MatchCase{"CaseSensitive", changedQuery(query("anna"), [](FindQuery &q) { q.caseSensitive = true; }), "x", {}, false},
        MatchCase{"RegexIgnoresWords",
                  changedQuery(query("an+a ben", Words::All), [](FindQuery &q) { q.regex = true; }), "x", {}, false},
        MatchCase{"Regex", changedQuery(query("s[a-z]+er"), [](FindQuery &q) { q.regex = true; }), "x", {}, true}),
    [](const testing::TestParamInfo<MatchCase> &info) { return std::string(info.param.name); });

TEST(FindQuery, Patterns)
{
    // True asks for digit guards. Any splits the text at blanks into one pattern per word, in the
    // order typed.
    const QList<QRegularExpression> guarded = query("12 a 3b", Words::Any).patterns(true);
    ASSERT_EQ(guarded.size(), 3);
    // A guard goes on each side where the term itself has a digit. "12" gets both, "3b" just the
    // one in front, and "a" none.
    EXPECT_EQ(guarded[0].pattern(), QStringLiteral("(?<![0-9])12(?![0-9])"));
    EXPECT_EQ(guarded[1].pattern(), QStringLiteral("a"));
    EXPECT_EQ(guarded[2].pattern(), QStringLiteral("(?<![0-9])3b"));
    EXPECT_TRUE(guarded[1].patternOptions().testFlag(QRegularExpression::CaseInsensitiveOption));

    // Plain text is escaped, so the dot matches a dot and not any character.
    EXPECT_EQ(query("a.b").patterns(false).front().pattern(), QStringLiteral("a\\.b"));
    // Surrounding blanks are trimmed before the word boundaries are added, and whole words works
    // together with a regular expression.
    EXPECT_EQ(changedQuery(query(" x "), [](FindQuery &q) { q.wholeWords = true; q.regex = true; }).patterns(false).front().pattern(),
              QStringLiteral("\\bx\\b"));
    // An expression that doesn't compile gives an empty list, so front() may be used only once the
    // list is known to hold something.
    EXPECT_TRUE(changedQuery(query("(x"), [](FindQuery &q) { q.regex = true; }).patterns(false).isEmpty());
}

TEST(FindQuery, NearlyContains)
{
    struct Row
    {
        const char *haystack;
        const char *needle;
        bool near;
    };
    // The edits allowed grow with the needle: none at 3 letters, one at 7, two at 9. Swapping
    // neighbours isn't a single edit: "recpetoin" has two swaps and would pass as "reception" if
    // it were. A needle with no letters or digits, such as "!!", matches nothing.
    const Row rows[] = {
        {"wedding", "weding", true},       // one missing letter
        {"weddding", "wedding", true},     // one extra letter
        {"wetding", "wedding", true},      // one changed letter
        {"wetdinq", "wedding", false},     // two edits for a 7-letter term
        {"receptoin", "reception", true},  // two edits for a 9-letter term
        {"recpetoin", "reception", false}, // three
        {"THE CAKE", "cake", true},        // inside a longer text, case ignored
        {"Crème", "creme", true},
        {"cat", "cab", false},             // 3 letters must appear whole
        {"concatenate", "cat", true},
        {"", "cat", false},
        {"cat", "!!", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FindQuery::nearlyContains(QString::fromUtf8(row.haystack), QString::fromUtf8(row.needle)), row.near)
            << row.haystack << " / " << row.needle;
    // Accents, case, spaces and punctuation go, while ß, which has no single plain letter, becomes
    // a zero byte. The length 6 is needed to include that byte in the expected value.
    EXPECT_EQ(FindQuery::squash(QStringLiteral("Ça-va 2ß")), QByteArray("cava2\0", 6));
}

TEST(FindQuery, Replacing)
{
    // The file name contains "anna" as well, to show that it isn't changed although matching
    // searches it.
    const Values values = {
        {FindQuery::filename, QStringLiteral("anna.jpg")},
        {QStringLiteral("Headline"), QStringLiteral("Anna")},
        {QStringLiteral("City"), QStringLiteral("Bern")},
        {QStringLiteral("Description/Caption"), QStringLiteral("Anna and anna")},
    };
    // The result holds only the fields that change, so City is absent. Without a regular
    // expression "$1" is ordinary text, and each hit in the caption is replaced.
    EXPECT_EQ(query("anna").replacing(values, QStringLiteral("$1 Ann")),
              (Changes{{"Headline", QStringLiteral("$1 Ann")}, {"Description/Caption", QStringLiteral("$1 Ann and $1 Ann")}}));
    // A field left empty is reported as nullopt, not as an empty string; the caption still has "
    // and " and stays a value.
    EXPECT_EQ(query("anna").replacing(values, QString()),
              (Changes{{"Headline", std::nullopt}, {"Description/Caption", QStringLiteral(" and ")}}));

    FindQuery onlyCaption = query("anna");
    // Listing the file name explicitly doesn't make it replaceable either.
    onlyCaption.fields = {QStringLiteral("Description/Caption"), FindQuery::filename};
    onlyCaption.caseSensitive = true;
    EXPECT_EQ(onlyCaption.replacing(values, QStringLiteral("X")), (Changes{{"Description/Caption", QStringLiteral("Anna and X")}}));

    // Blanks as typed, not trimmed, and not split into words.
    EXPECT_EQ(query(" and ", Words::Any).replacing(values, QStringLiteral("&")),
              (Changes{{"Description/Caption", QStringLiteral("Anna&anna")}}));
    // An empty pattern would match at every position and insert the replacement between all the
    // characters, so empty text changes nothing.
    EXPECT_TRUE(query(QString()).replacing(values, QStringLiteral("x")).isEmpty());
}

TEST(FindQuery, RegexReplacementTemplates)
{
    FindQuery swap = query(R"((\w+) and (\w+))");
    swap.regex = true;
    const Values values = {{QStringLiteral("Headline"), QStringLiteral("Anna and Ben")}};
    struct Row
    {
        const char *replacement;
        const char *result;
    };
    // The template is read left to right. With two groups "$12" is group 1 followed by a literal
    // 2, giving "Anna2". A backslash makes the next dollar or backslash literal, and a dollar with
    // no digit after it stays as it is.
    const Row rows[] = {
        {"$2 & $1", "Ben & Anna"},
        {"$0!", "Anna and Ben!"},
        {"\\$1 costs $", "$1 costs $"},
        {"$9x", "x"},        // a group the expression lacks inserts nothing
        {"$12", "Anna2"},    // two groups: one digit names a group
        {"a\\\\b", "a\\b"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(swap.replacing(values, QString::fromUtf8(row.replacement)).value("Headline"), QString::fromUtf8(row.result))
            << row.replacement;

    FindQuery broken = query("(x");
    broken.regex = true;
    // The headline is exactly the broken text, which shows that a bad expression isn't searched
    // for as plain text instead.
    EXPECT_TRUE(broken.replacing({{QStringLiteral("Headline"), QStringLiteral("(x")}}, QStringLiteral("y")).isEmpty());
}

TEST(FindQuery, WordsNamesAndEquality)
{
    EXPECT_EQ(FindQuery::allWords(), (QList<Words>{Words::Phrase, Words::Any, Words::All}));
    EXPECT_EQ(FindQuery::toString(Words::All), QStringLiteral("All of the words"));
    EXPECT_EQ(FindQuery::wordsFromString(QStringLiteral("Any of the words")), Words::Any);
    // The lookup wants the full text that toString gives; a short form isn't accepted.
    EXPECT_EQ(FindQuery::wordsFromString(QStringLiteral("any")), std::nullopt);
    // Also fixes Phrase as the default word mode, since that is what the helper passes.
    EXPECT_EQ(FindQuery(), query(QString()));
    EXPECT_NE(query("a"), query("b"));
}
