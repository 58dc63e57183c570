/*
 * Checks the text form of a keyword tree, in which tabs give the depth and brackets or braces mark
 * categories and synonyms. Text is parsed into nodes, and the tree is then written out, extended,
 * or asked what a chosen entry puts on a photo. Nodes carry an identity of their own, so two
 * parses of one text are unequal. The tests therefore compare trees through a one-line rendering
 * of their shape.
 */
#include "KorveloCore/Metadata/EditingAids/StructuredKeywords.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using StructuredKeywords::Tree;
using NodeKind = KeywordNode::Kind;

// The tree's shape in one line: keywords bare, categories in [], synonyms in {}, children
// in parentheses, names quoted so blanks show.
QString shape(const QList<KeywordNode> &nodes)
{
    QStringList parts;
    for (const KeywordNode &node : nodes) {
        const QString name = QLatin1Char('"') + node.name + QLatin1Char('"');
        QString part = node.kind == NodeKind::Category  ? QLatin1Char('[') + name + QLatin1Char(']')
                       : node.kind == NodeKind::Synonym ? QLatin1Char('{') + name + QLatin1Char('}')
                                                    : name;
        // Recurses only where there are children, so a leaf shows no empty parentheses.
        if (!node.children.isEmpty())
            part += QLatin1Char('(') + shape(node.children) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// Six lines, one per node: Paris and Lyon lie under the category Europe, and Paree is a synonym
// under Paris.
const QString example = QStringLiteral("Places\n\t[Europe]\n\t\tParis\n\t\t\t{Paree}\n\t\tLyon\nPeople\n");
const QString exampleShape = QStringLiteral(R"("Places"(["Europe"]("Paris"({"Paree"}) "Lyon")) "People")");

struct ParseCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    QString text;
    QString shape;
};

class KeywordsParse : public testing::TestWithParam<ParseCase>
{
};

} // namespace

TEST_P(KeywordsParse, GivesTheTree)
{
    EXPECT_EQ(shape(StructuredKeywords::parse(GetParam().text)), GetParam().shape);
}

// A line can be at most one level deeper than the node before it. In "DeepJumpBecomesChild", B has
// three tabs but becomes A's child, and C with two tabs then goes below B. A first line is top
// level however far it is indented. Blank lines do not reset the level, spaces never count as
// indent, and trailing blanks are dropped, though blanks inside brackets are kept.
INSTANTIATE_TEST_SUITE_P(
    StructuredKeywords, KeywordsParse,
    testing::Values(
        ParseCase{"Example", example, exampleShape},
        ParseCase{"WindowsLineEnds", QString(example).replace("\n", "\r\n"), exampleShape},
        ParseCase{"OtherLineEnds", QStringLiteral("A\v\tB\f\tC\r\tD\u2028E\u2029F\u0085G"),
                  R"("A"("B" "C" "D") "E" "F" "G")"},
        ParseCase{"SpacesAreNoIndent", QStringLiteral("A\n    B\n"), R"("A" "B")"},
        ParseCase{"TabThenSpaces", QStringLiteral("A\n\t  B\n"), R"("A"("B"))"},
        ParseCase{"DeepJumpBecomesChild", QStringLiteral("A\n\t\t\tB\n\t\tC\n"), R"("A"("B"("C")))"},
        ParseCase{"IndentedFirstLine", QStringLiteral("\t\tA\n\tB\n"), R"("A"("B"))"},
        ParseCase{"BlankLinesKeepTheLevel", QStringLiteral("A\n\n \t \n\tB\n\n\t\tC\n"), R"("A"("B"("C")))"},
        ParseCase{"CategoryKeepsInnerSpaces", QStringLiteral("[ Places ]\n"), R"([" Places "])"},
        ParseCase{"EmptyCategory", QStringLiteral("[]\n"), R"([""])"},
        ParseCase{"MismatchedBracketsAreAKeyword", QStringLiteral("[Places}\n"), R"("[Places}")"},
        ParseCase{"LoneBracketIsAKeyword", QStringLiteral("[\n"), R"("[")"},
        ParseCase{"TopLevelSynonym", QStringLiteral("{Paree}\n"), R"({"Paree"})"},
        ParseCase{"TrailingBlanksTrimmed", QStringLiteral("A \t\n"), R"("A")"},
        ParseCase{"Empty", QString(), QString()}),
    [](const testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST(StructuredKeywords, SerializeRoundTripsWithNewIdentities)
{
    const Tree tree = StructuredKeywords::parse(example);
    const QString text = StructuredKeywords::serialize(tree);
    EXPECT_EQ(text, example);
    // One line end per node, the last included.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 6);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));

    const Tree again = StructuredKeywords::parse(text);
    EXPECT_EQ(shape(again), exampleShape);
    // Identities are made afresh by each parse and are part of equality, so the trees differ
    // although their shapes match.
    EXPECT_NE(again.front().id, tree.front().id);
    EXPECT_NE(again, tree);
    EXPECT_EQ(StructuredKeywords::serialize({}), QString());
}

// Nothing is escaped on writing, so the brackets in a keyword's name turn it into a category on
// the next read. This pins that down as the expected result.
TEST(StructuredKeywords, KeywordWrittenLikeACategoryComesBackAsOne)
{
    const QString text = StructuredKeywords::serialize({KeywordNode(QStringLiteral("[x]"))});
    EXPECT_EQ(shape(StructuredKeywords::parse(text)), R"(["x"])");
}

TEST(StructuredKeywords, InsertAppendsAndCounts)
{
    Tree tree = StructuredKeywords::parse(example);
    // The path lists child positions from the top: 0 is Places and 0 below it is Europe. Europe
    // held Paris and Lyon, so the count returned after adding one is 3.
    EXPECT_EQ(StructuredKeywords::insert(KeywordNode(QStringLiteral("Nice")), {0, 0}, tree), 3);
    EXPECT_EQ(tree[0].children[0].children.last().name, QStringLiteral("Nice"));
    EXPECT_EQ(StructuredKeywords::insert(KeywordNode(QStringLiteral("Ann")), {1}, tree), 1);
}

TEST(StructuredKeywords, ChoosingEntries)
{
    const Tree tree = StructuredKeywords::parse(example);
    const KeywordNode &places = tree[0];
    const KeywordNode &europe = places.children[0];
    const KeywordNode &paris = europe.children[0];
    const KeywordNode &paree = paris.children[0];

    using StructuredKeywords::Choice;
    // The argument is the path from the top down to the chosen entry. A keyword brings its
    // synonyms along, and the hierarchy names every step, the category included.
    EXPECT_EQ(StructuredKeywords::choose({places, europe, paris}),
              (Choice{{"Paris", "Paree"}, QStringLiteral("Places|Europe|Paris")}));
    // A category is not itself put on photos, and this one has no synonyms, so nothing is chosen.
    EXPECT_EQ(StructuredKeywords::choose({places, europe}), Choice{});
    // Choosing a synonym adds that word alone, but the hierarchy is still that of the keyword it
    // belongs to.
    EXPECT_EQ(StructuredKeywords::choose({places, europe, paris, paree}),
              (Choice{{"Paree"}, QStringLiteral("Places|Europe|Paris")}));
    EXPECT_EQ(StructuredKeywords::choose({}), Choice{});

    // A category with synonyms puts them on photos but no hierarchy.
    const KeywordNode group(QStringLiteral("Venues"), NodeKind::Category, {KeywordNode(QStringLiteral("Halls"), NodeKind::Synonym)});
    EXPECT_EQ(StructuredKeywords::choose({group}), (Choice{{"Halls"}, std::nullopt}));
}

TEST(KeywordNode, KindsIdentityAndChildList)
{
    EXPECT_EQ(KeywordNode::toString(NodeKind::Synonym), QStringLiteral("synonym"));
    EXPECT_EQ(KeywordNode::kindFromString(QStringLiteral("category")), NodeKind::Category);
    // Kind names match by exact case, and an unknown one gives nullopt rather than a default kind.
    EXPECT_EQ(KeywordNode::kindFromString(QStringLiteral("Keyword")), std::nullopt);

    const KeywordNode leaf(QStringLiteral("a"));
    // A node without children reports no list at all, not an empty one.
    EXPECT_FALSE(leaf.childList().has_value());
    // A copy keeps the identity, so it is equal and hashes alike, as QSet requires. A new node
    // with the same name is a different one.
    KeywordNode twin = leaf;
    EXPECT_EQ(twin, leaf);
    EXPECT_EQ(qHash(twin), qHash(leaf));
    EXPECT_NE(KeywordNode(QStringLiteral("a")), leaf);
    twin.children.append(KeywordNode(QStringLiteral("b")));
    EXPECT_EQ(twin.childList()->size(), 1);
    // The repeated leaf merges, but twin now has a child and counts separately, so equality covers
    // the children as well as the identity.
    EXPECT_EQ(QSet<KeywordNode>({leaf, twin, leaf}).size(), 2);
}
