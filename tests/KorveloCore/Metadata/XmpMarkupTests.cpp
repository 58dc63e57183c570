#include "KorveloCore/Metadata/XmpMarkup.h"

#include <gtest/gtest.h>

// A prefix stands for what the declarations in scope at a place bind it to, as XML
// scopes them, in whole packets and in pieces of them alike.
TEST(XmpMarkup, PrefixesStandForTheNamespaceInScope)
{
    const QString text = QStringLiteral("<a xmlns:p=\"one\"><b xmlns:p=\"two\" p:x=\"1\"><p:c/></b><p:d/><!-- <e xmlns:p=\"three\"> --></a>"
                                        "<f p:y=\"2\"/></g><h xmlns:q=\"four\"><q:i>");
    const struct
    {
        const char *name;
        QString at; // the text the place begins
        QString prefix;
        std::optional<QString> uri;
    } cases[] = {
        {"on the declaring tag", QStringLiteral("<a "), QStringLiteral("p"), QStringLiteral("one")},
        {"an attribute of a tag that declares anew", QStringLiteral("p:x"), QStringLiteral("p"), QStringLiteral("two")},
        {"inside the element that declares anew", QStringLiteral("<p:c"), QStringLiteral("p"), QStringLiteral("two")},
        {"after that element ends", QStringLiteral("<p:d"), QStringLiteral("p"), QStringLiteral("one")},
        {"a declaration in a comment counts for nothing", QStringLiteral(" --></a>"), QStringLiteral("p"), QStringLiteral("one")},
        {"outside every declaration", QStringLiteral("p:y"), QStringLiteral("p"), std::nullopt},
        {"in an element never closed", QStringLiteral("<q:i"), QStringLiteral("q"), QStringLiteral("four")},
        {"xml is always bound", QStringLiteral("<f"), QStringLiteral("xml"), QStringLiteral("http://www.w3.org/XML/1998/namespace")},
    };
    const XmpMarkup markup(text);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(markup.uri(c.prefix, text.indexOf(c.at)), c.uri);
    }
    ASSERT_EQ(markup.elements().size(), 7);
    EXPECT_TRUE(markup.isRedeclaredWithin(QStringLiteral("p"), 0));
    EXPECT_FALSE(markup.isRedeclaredWithin(QStringLiteral("q"), 0));
    EXPECT_TRUE(markup.is(markup.elements()[2], u"c", QStringLiteral("two")));
}

// What a start tag declares, written as writers write it: either quote, spaces round the
// equals sign, several on a line or on lines of their own; and what only looks like one.
TEST(XmpMarkup, AStartTagsDeclarationsAreReadAsWritten)
{
    using Declarations = XmpMarkup::Declarations;
    const auto declared = [](const char *prefix, const char *uri) { return std::make_pair(QString::fromUtf8(prefix), QString::fromUtf8(uri)); };
    const struct
    {
        const char *name;
        QString tag;
        Declarations expected;
    } cases[] = {
        {"double and single quotes", QStringLiteral("<rdf:Description xmlns:a=\"one\" xmlns:b='two'>"), {declared("a", "one"), declared("b", "two")}},
        {"spaces round the equals sign, lines apart", QStringLiteral("<d\n  xmlns:a = \"one\"\n\txmlns:b=\n'two'/>"), {declared("a", "one"), declared("b", "two")}},
        {"dots, dashes, digits and letters beyond ASCII in a prefix", QStringLiteral("<d xmlns:x.y-2é=\"u\">"), {declared("x.y-2é", "u")}},
        {"the other quote inside a value", QStringLiteral("<d xmlns:a=\"it's\">"), {declared("a", "it's")}},
        {"a default namespace declares no prefix", QStringLiteral("<d xmlns=\"u\" xmlns:a=\"one\">"), {declared("a", "one")}},
        {"glued to the name before it", QStringLiteral("<d a:xmlns:b=\"two\">"), {}},
        {"a prefix starting with a digit", QStringLiteral("<d xmlns:1a=\"one\">"), {}},
        {"no equals sign", QStringLiteral("<d xmlns:a \"one\">"), {}},
        {"a value never closed", QStringLiteral("<d xmlns:a=\"one>"), {}},
        {"a value across a line", QStringLiteral("<d xmlns:a=\"one\ntwo\" xmlns:b=\"three\">"), {declared("b", "three")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmpMarkup::declarationsOf(c.tag), c.expected);
    }
}

// The markup of an edited text, moved from the text's own, is the markup a scan of the
// edited text finds, whether the edit stays inside one start tag or reaches past it.
TEST(XmpMarkup, AnEditedTextsMarkupIsItsOwn)
{
    const QString text = QStringLiteral("<x:a xmlns:x=\"adobe:ns:meta/\"><d xmlns:p=\"one\" p:r=\"3\"\n   p:s='it\"s'/><p:e>v</p:e><f p:g=\"1\">open");
    const struct
    {
        const char *name;
        QString replaced; // its first place in the text
        QString by;
    } cases[] = {
        {"a value changed", QStringLiteral("p:r=\"3\""), QStringLiteral("p:r=\"45\"")},
        {"an attribute removed", QStringLiteral(" p:r=\"3\""), QString()},
        {"an attribute and a declaration added", QStringLiteral("'/"), QStringLiteral("' xmlns:q=\"two\" q:t=\"5\"/")},
        {"a declaration changed", QStringLiteral("\"one\""), QStringLiteral("\"three\"")},
        {"a declaration broken across a line", QStringLiteral("\"one\""), QStringLiteral("\"o\nne\"")},
        {"a tag of an element never closed", QStringLiteral("p:g=\"1\""), QStringLiteral("p:g=\"2\" xmlns:p=\"four\"")},
        {"a tag made to end early", QStringLiteral("p:r=\"3\""), QStringLiteral("p:r=\"3\"/>")},
        {"a tag made empty", QStringLiteral("\"1\">"), QStringLiteral("\"1\"/>")},
        {"a quote opened", QStringLiteral("p:r=\"3\""), QStringLiteral("p:r=\"3")},
        {"an edit across tags", QStringLiteral("'/><p:e>v"), QStringLiteral("'><p:e>w")},
        {"an edit between tags", QStringLiteral(">v<"), QStringLiteral("><y/><")},
        {"an element's name", QStringLiteral("<d "), QStringLiteral("<dd ")},
    };
    const XmpMarkup markup(text);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype at = text.indexOf(c.replaced);
        ASSERT_GE(at, 0);
        const QString edited = QString(text).replace(at, c.replaced.size(), c.by);
        EXPECT_EQ(markup.edited(edited, at, c.replaced.size(), c.by.size()).elements(), XmpMarkup(edited).elements());
    }
}
