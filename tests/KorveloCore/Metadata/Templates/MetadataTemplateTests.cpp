/*
 * Covers the template as a value: how it merges with a photo's existing fields, and how it
 * survives being saved as JSON and as an XMP template file. `changes` returns just the fields to
 * write, where an empty optional means that the field is cleared. It works with or without a
 * context; variables need one, codes do not. Some tests use the shared code list and the standard
 * settings, so they have to put those back before they end.
 */
#include "KorveloCore/Metadata/Templates/MetadataTemplate.h"

#include "KorveloCore/Metadata/Templates/CodeReplacements.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Metadata/XMP.h"
#include "KorveloCore/Metadata/XmpNamespace.h"
#include "Platform/Settings/Defaults.h"
#include "tests/KorveloCore/Metadata/Templates/MetadataTemplateFixture.h"
#include "tests/support/TestFiles.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using CaptionMode = MetadataTemplate::CaptionMode;
using Changes = QMap<QString, std::optional<QString>>;
using MetadataTemplateFixture::city;
using MetadataTemplateFixture::headline;
using MetadataTemplateFixture::templateOf;

// Field names double as map keys and have to match the names the IPTC code uses.
const QString caption = QStringLiteral("Description/Caption");
const QString keywords = QStringLiteral("Keywords");

XMP::Field photoMechanic(const char *name)
{
    return XMP::Field{QStringLiteral("photomechanic"), QLatin1String(name), XmpNamespace::photoMechanic};
}

} // namespace

TEST(MetadataTemplate, EmptinessIgnoresUntickedValues)
{
    MetadataTemplate unticked;
    unticked.values.insert(city, "Bonn");
    EXPECT_TRUE(unticked.isEmpty());
    MetadataTemplate rated;
    // Zero stars is a mark to be written, unlike an absent rating, so the template has work to do.
    rated.rating = 0;
    EXPECT_FALSE(rated.isEmpty());
    // A ticked field with empty text counts too, because it clears that field on the photo.
    EXPECT_FALSE(templateOf({{city, ""}}).isEmpty());
}

TEST(MetadataTemplate, CaptionModes)
{
    struct Case { CaptionMode mode; const char *existing; const char *expected; };
    const Case cases[] = {
        {CaptionMode::replace, "Bride arrives", "Night"},
        {CaptionMode::prefix, "Bride arrives", "Night Bride arrives"},
        {CaptionMode::append, "Bride arrives", "Bride arrives Night"},
        {CaptionMode::replace, "", "Night"},
        {CaptionMode::prefix, "", "Night"},
        {CaptionMode::append, "", "Night"},
    };
    for (const Case &c : cases) {
        MetadataTemplate made = templateOf({{caption, "Night"}});
        made.captionMode = c.mode;
        QMap<QString, QString> existing;
        // A photo without a caption has no entry at all, so the key is left out instead of being
        // added with empty text. The joining modes must then not leave a stray space.
        if (*c.existing)
            existing.insert(caption, c.existing);
        EXPECT_EQ(made.changes(existing, nullptr), (Changes{{caption, QString(c.expected)}})) << c.expected;
    }
    // An empty template caption clears the photo's, whatever the mode.
    MetadataTemplate empty = templateOf({{caption, ""}});
    empty.captionMode = CaptionMode::prefix;
    EXPECT_EQ(empty.changes({{caption, "Bride arrives"}}, nullptr), (Changes{{caption, std::nullopt}}));
}

TEST(MetadataTemplate, AppendRules)
{
    MetadataTemplate made = templateOf({{keywords, "Bride, Groom"}, {headline, "Day two"}, {city, ""}, {"Source", "Wire"}});
    made.append = {keywords, headline, city, "Source"};
    const QMap<QString, QString> existing = {
        {keywords, "bride; Church"}, {headline, "Wedding"}, {city, "Bonn"}, {"Source", "Agency"}};
    // Existing keywords are split at semicolons as well as commas. `bride` is already present, so
    // `Bride` is skipped and the photo's own spelling stays; Groom is the one item added at the
    // end.
    EXPECT_EQ(made.changes(existing, nullptr), (Changes{
        {keywords, QString("bride, Church, Groom")}, // items compared case aside, joined with ", "
        {headline, QString("Wedding Day two")},      // appendable text
        {city, std::nullopt},                        // not appendable: the empty value clears it
        {"Source", QString("Wire")},                 // not appendable: replaced
    }));

    // When appending, empty text has nothing to add, so the photo's headline stays. In replacing
    // mode it would be cleared.
    made.values[headline] = QString();
    EXPECT_EQ(made.changes(existing, nullptr).value(headline), QString("Wedding"));
    EXPECT_EQ(made.changes({}, nullptr).value(keywords), QString("Bride, Groom"));
    // Items added a moment ago count as present too.
    made.values[keywords] = "a, A, b";
    EXPECT_EQ(made.changes({{keywords, "c"}}, nullptr).value(keywords), QString("c, a, b"));
}

TEST(MetadataTemplate, VariablesAndTypedValuesWithAContext)
{
    PhotoInfo info;
    info.model = "Z 9";
    Variables::Context context(QStringLiteral("/shoot/DSC_0001.NEF"), info);
    // `{city}` in the headline is taken from the template's own city, as the context has none. No
    // sequence number is supplied, so `{seqn}` stays as typed, as does the unknown `{nosuch}`.
    MetadataTemplate made = templateOf({{city, "Bonn"}, {headline, "{city} with the {model} {seqn}"}, {caption, "{nosuch}"}});
    EXPECT_EQ(made.changes({}, &context), (Changes{
        {city, QString("Bonn")},
        {headline, QString("Bonn with the Z 9 {seqn}")},
        {caption, QString("{nosuch}")},
    }));
    // Without a context nothing is expanded.
    EXPECT_EQ(made.changes({}, nullptr).value(headline), QString("{city} with the {model} {seqn}"));
}

TEST(MetadataTemplate, CodesAreExpandedInValues)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("codes.txt");
    TestFiles::put(path, "bn\tBonn\nhl\t{city} today\n");
    // The list is shared by the whole process, so it is emptied again at the end; otherwise later
    // tests would expand these codes too.
    CodeReplacements::shared().setFiles({{path, true}});
    PhotoInfo info;
    Variables::Context context(QStringLiteral("/shoot/a.NEF"), info);
    const MetadataTemplate made = templateOf({{city, "=bn="}, {headline, "=hl="}});
    // Codes are expanded before variables: `=hl=` turns into `{city} today`, and then the city,
    // itself already expanded from `=bn=`, is filled in.
    EXPECT_EQ(made.changes({}, &context), (Changes{{city, QString("Bonn")}, {headline, QString("Bonn today")}}));
    // Without a context the codes still expand but the variable they bring in stays.
    EXPECT_EQ(made.changes({}, nullptr), (Changes{{city, QString("Bonn")}, {headline, QString("{city} today")}}));
    CodeReplacements::shared().setFiles({});
}

TEST(MetadataTemplate, JsonAndSettings)
{
    MetadataTemplate made = templateOf({{city, "Bonn"}, {keywords, "a, b"}});
    // JSON keeps values that are not ticked, so the round trip has to return this one as well.
    made.values.insert(headline, "unticked");
    made.append = {keywords};
    made.captionMode = CaptionMode::prefix;
    made.rating = 4;
    made.tagged = false;
    EXPECT_EQ(MetadataTemplate::fromJson(made.toJson()), made);

    MetadataTemplate::setGlobal(made);
    EXPECT_EQ(MetadataTemplate::global(), made);
    EXPECT_EQ(MetadataTemplate::ingestLocal(), MetadataTemplate());
    // The path is tidied before it becomes a key, so `..` and a trailing slash do not split one
    // project over two keys.
    const QString projectKey = MetadataTemplate::projectKey("/work/jobs/../jobs/Smith/");
    EXPECT_EQ(projectKey, "projectTemplate:/work/jobs/Smith");
    EXPECT_EQ(MetadataTemplate::projectApplyKey("/work/jobs/Smith"), "projectApplyTemplate:/work/jobs/Smith");

    struct Case { const char *name; const char *json; bool reads; };
    // The readable cases use Prefix or Append, so their result differs from a default template.
    // That difference is how the loop below tells a successful read from a refused one.
    const Case cases[] = {
        {"minimal", R"({"values":{},"apply":[],"append":[],"captionMode":"Prefix"})", true},
        {"marks", R"({"values":{},"apply":[],"append":[],"captionMode":"Append","rating":3,"colorClass":2,"tagged":true})", true},
        {"lower-case mode", R"({"values":{},"apply":[],"append":[],"captionMode":"replace"})", false},
        {"missing append", R"({"values":{},"apply":[],"captionMode":"Replace"})", false},
        {"value not text", R"({"values":{"City":3},"apply":[],"append":[],"captionMode":"Replace"})", false},
        {"rating not a number", R"({"values":{},"apply":[],"append":[],"captionMode":"Replace","rating":"3"})", false},
        {"fractional rating", R"({"values":{},"apply":[],"append":[],"captionMode":"Replace","rating":2.5})", false},
        {"not json", "{", false},
    };
    for (const Case &c : cases) {
        Defaults::standard().setValue("templateUnderTest", QByteArray(c.json));
        EXPECT_EQ(MetadataTemplate::stored("templateUnderTest") != MetadataTemplate(), c.reads) << c.name;
    }
    Defaults::standard().setValue("templateUnderTest", QByteArray(R"({"values":{},"apply":[],"append":[],"captionMode":"Replace","rating":3})"));
    const MetadataTemplate read = MetadataTemplate::stored("templateUnderTest");
    EXPECT_EQ(read.rating, 3);
    // Marks missing from the JSON stay absent and do not turn into false or zero, which would be
    // written to photos.
    EXPECT_EQ(read.tagged, std::nullopt);
    // The standard settings outlive this test, so the entries are removed to keep other tests from
    // reading them.
    Defaults::standard().remove("templateUnderTest");
    Defaults::standard().remove(MetadataTemplate::key);
}

TEST(MetadataTemplate, TemplateFilesRoundTrip)
{
    // The ampersand in the headline has to be escaped in the XMP for the packet to stay well
    // formed.
    MetadataTemplate made = templateOf({{city, "Bonn"}, {keywords, "Bride, Groom"}, {headline, "{model} & co"}});
    made.values.insert(caption, "unticked");
    made.append = {keywords, city};
    made.captionMode = CaptionMode::append;
    made.rating = 2;
    made.colorClass = 5;
    made.tagged = true;

    const QString xmp = made.xmp();
    EXPECT_TRUE(XMP::isWellFormed(xmp));
    // The fields to append are kept as a set without order, so they are sorted before being joined
    // with a bar. This keeps the text the same from run to run.
    EXPECT_EQ(XMP::value(XMP::Field{"korvelo", "TemplateAppend", XmpNamespace::korvelo}, xmp), "City|Keywords");
    EXPECT_EQ(XMP::value(photoMechanic("CaptionMergeStyle"), xmp), "3");
    EXPECT_EQ(XMP::value(photoMechanic("TagEval"), xmp), "1");
    EXPECT_FALSE(IPTC::read(xmp).contains(caption)); // unticked values stay out

    MetadataTemplate expected = made;
    // The caption was not ticked and so never reached the file. Apart from that, the loaded
    // template equals the saved one.
    expected.values.remove(caption);
    EXPECT_EQ(MetadataTemplate::load(xmp), expected);
}

TEST(MetadataTemplate, PhotoMechanicSwitches)
{
    // Makes a template packet that always has a date and a city, then adds the given switches, so
    // each check can see which of the two fields survive loading.
    const auto packet = [](std::initializer_list<std::pair<const char *, const char *>> switches) {
        QString text = IPTC::patch(XMP::emptyPacket(), {{"Date Created", IPTC::Value("2024-05-08")}, {"City", IPTC::Value("Bonn")}}, false);
        for (const auto &[name, value] : switches)
            text = XMP::set(photoMechanic(name), QLatin1String(value), text);
        return text;
    };
    // Each mark needs its Apply switch to be exactly `True` and its Eval to be usable. The tag
    // passes both and 0 means false; the rating fails because `true` is in lower case; the colour
    // fails because `x` is no number.
    const MetadataTemplate loaded = MetadataTemplate::load(packet({{"CaptionMergeStyle", "3"}, {"TagApply", "True"}, {"TagEval", "0"},
                                                                    {"RatingApply", "true"}, {"RatingEval", "4"},
                                                                    {"ColorClassApply", "True"}, {"ColorClassEval", "x"}}));
    EXPECT_EQ(loaded.captionMode, CaptionMode::append);
    EXPECT_EQ(loaded.tagged, false);
    EXPECT_EQ(loaded.rating, std::nullopt);
    EXPECT_EQ(loaded.colorClass, std::nullopt);
    EXPECT_TRUE(loaded.apply.contains("Date Created"));
    EXPECT_TRUE(loaded.append.isEmpty());

    // With ApplyDateType at 2 the date is dropped from the values as well as from the ticked
    // fields, and the city is not affected. The unknown merge style 7 falls back to replacing.
    const MetadataTemplate dateless = MetadataTemplate::load(packet({{"ApplyDateType", "2"}, {"CaptionMergeStyle", "7"}}));
    EXPECT_FALSE(dateless.apply.contains("Date Created"));
    EXPECT_FALSE(dateless.values.contains("Date Created"));
    EXPECT_TRUE(dateless.apply.contains("City"));
    EXPECT_EQ(dateless.captionMode, CaptionMode::replace);
}

TEST(MetadataTemplate, FromAPhotosValues)
{
    MetadataTemplate base;
    base.captionMode = CaptionMode::prefix;
    base.rating = 5;
    base.append = {city};
    base.values.insert(headline, "ignored");
    // The base supplies the caption mode and the marks, while its values and append list are not
    // carried over. A field that is blank after trimming or has an unknown name is left out, but a
    // kept value retains its outer spaces.
    const MetadataTemplate made = MetadataTemplate::from({{city, " Bonn "}, {headline, " \n "}, {"Not a field", "x"}}, base);
    EXPECT_EQ(made.values, (QMap<QString, QString>{{city, " Bonn "}}));
    EXPECT_EQ(made.apply, QSet<QString>({city}));
    EXPECT_TRUE(made.append.isEmpty());
    EXPECT_EQ(made.captionMode, CaptionMode::prefix);
    EXPECT_EQ(made.rating, 5);
}
