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
