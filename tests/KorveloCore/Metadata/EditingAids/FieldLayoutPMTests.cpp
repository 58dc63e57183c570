/*
 * Follows a field layout from an archive's panel preferences into FieldLayout. FieldLayout::list
 * cuts the named element out of a file's text, FieldLayout::fromPM turns that XML into a layout
 * plus the identifiers it could not place, and FieldLayout::readPMX gives the info and template
 * layouts of a whole archive. The archive tests share two sets of fields, one stored as plain XML
 * and one as escaped text in a property list. The last test checks the limits ZipArchive puts on
 * what it opens and reads.
 */
#include "KorveloCore/Metadata/EditingAids/FieldLayout.h"

#include "KorveloCore/Support/ZipArchive.h"
#include "tests/support/ZipFixture.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Item = FieldLayout::Item;

// Both arguments go in unescaped, so a caller has to pass text that is already valid XML.
QString element(const QString &name, const QString &fields)
{
    return "<" + name + ">" + fields + "</" + name + ">";
}

// The number goes in first and the attributes last, so a percent sign with a digit inside the
// attributes is not taken for a marker.
QString field(int number, const QString &attributes)
{
    return QStringLiteral("<Field_%1 %2/>").arg(number).arg(attributes);
}

// "Wire Slug" matches no layout field and has to turn up among the skipped names. "Rating" gives
// no item either, but is not reported.
const QString infoFields = field(1, R"(Identifier="Group Label 1" FieldName="Story:" Column="0")")
                           + field(2, R"(Identifier="Byline" FieldName="Byline:")")
                           + field(3, R"(Identifier="Rating" FieldName="Rating")")
                           + field(4, R"(Identifier="Wire Slug" FieldName="Slug")");
const QString templateFields = field(1, R"(Identifier="Headline" FieldName="Head")")
                               + field(2, R"(Identifier="Caption Writer" FieldName="Writer" Column="1")")
                               + field(3, R"(Identifier="Agency Code" FieldName="Code")");

QString xmlInfo()
{
    return "<?xml version=\"1.0\"?><Prefs>" + element("CustomizedIPTCInfoSettings", infoFields) + "</Prefs>";
}

// The template panel as the escaped value of a property-list string.
QString escapedTemplate()
{
    QString escaped = element("CustomizedIPTCStationerySettings", templateFields);
    // The ampersand is replaced first. Done later, it would escape the entities just made, and "<"
    // would end as "&amp;lt;".
    escaped.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
    return "<plist><dict><key>Panel</key><string>" + escaped + "</string></dict></plist>";
}

// Gives each test its own folder. The archive is written to the same path each time, so a test has
// one at a time and must read it before making the next.
class PMXFiles : public testing::Test
{
protected:
    QString archive(const QList<ZipFixture::File> &files)
    {
        const QString path = folder.filePath("Agency.PMX");
        ZipFixture::write(path, files);
        return path;
    }

    QTemporaryDir folder;
};

} // namespace

TEST(FieldLayoutPM, ListFindsPlainAndEscapedElements)
{
    const QString name = QStringLiteral("CustomizedIPTCInfoSettings");
    // The text around the element is dropped, and the result includes the element's own tags.
    EXPECT_EQ(FieldLayout::list(name, "x" + element(name, field(1, "Identifier=\"City\"")) + "y"),
              element(name, field(1, "Identifier=\"City\"")));
    // The plain form needs fields inside; the escaped form is taken as it is.
    EXPECT_EQ(FieldLayout::list(name, element(name, "nothing")), std::nullopt);
    // An opening tag without its closing tag gives nothing, not the rest of the text.
    EXPECT_EQ(FieldLayout::list(name, "&lt;" + name + "&gt;no end"), std::nullopt);
    // "&amp;" is replaced last, so an escaped entity stays an entity.
    const QString escaped = "&lt;" + name + "&gt;&lt;Field_1 Identifier=&quot;a &amp;lt; b&quot;/&gt;&lt;/" + name + "&gt;";
    const std::optional<QString> xml = FieldLayout::list(name, "<string>" + escaped + "</string>");
    ASSERT_TRUE(xml);
    // The name takes two steps: "a &amp;lt; b" becomes "a &lt; b" here, and the XML parser in
    // fromPM makes it "a < b". Replacing the ampersand first would leave a bare "<" in the
    // attribute, which is not well-formed XML.
    EXPECT_EQ(*xml, element(name, "<Field_1 Identifier=\"a &lt; b\"/>"));
    const std::optional<FieldLayout::PMLayout> layout = FieldLayout::fromPM(*xml);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->skipped, QStringList({"a < b"}));
}

TEST(FieldLayoutPM, FieldsInNumberOrder)
{
    // The order is by number, not by place or by text: 10, 2, 1 in the XML come out as 1, 2, 10,
    // where sorting as text would put 10 before 2. Names without a number after "Field_" are
    // ignored, and so is Field_4, because it sits inside another field.
    const std::optional<FieldLayout::PMLayout> layout = FieldLayout::fromPM(
        "<L>" + QString(R"(<Field_10 Identifier="City"/><Field_2 Identifier="Headline"/><Field_1 Identifier="Country"/>)")
        + R"(<Field_ Identifier="Event"/><Field_A Identifier="Credit"/><Other Identifier="Source"/>)"
        + R"(<Field_3><Field_4 Identifier="Urgency"/></Field_3></L>)");
    ASSERT_TRUE(layout);
    QStringList visible;
    for (const Item &item : layout->layout.items) {
        if (item.visible)
            visible.append(item.id);
    }
    // Field_3 has no identifier: an unknown, visible, nameless field.
    EXPECT_EQ(visible, QStringList({"Country", "Headline", "City"}));
    EXPECT_EQ(layout->skipped, QStringList({""}));
    // Three fields come from the XML; the other 51 of the 54 layout fields are added hidden.
    EXPECT_EQ(layout->layout.items.size(), 54);

    // No layout comes back when no child has a number, when the XML is broken or empty, or when it
    // brings its own document type with an entity.
    EXPECT_EQ(FieldLayout::fromPM("<L><Field_ Identifier=\"City\"/><Other/></L>"), std::nullopt);
    EXPECT_EQ(FieldLayout::fromPM("<L><Field_1 Identifier=\"City\"></L>"), std::nullopt);
    EXPECT_EQ(FieldLayout::fromPM(""), std::nullopt);
    EXPECT_EQ(FieldLayout::fromPM("<!DOCTYPE L [<!ENTITY x \"City\">]><L><Field_1 Identifier=\"&x;\"/></L>"), std::nullopt);
}

TEST(FieldLayoutPM, FieldAttributes)
{
    struct Row
    {
        const char *name;
        QString attributes;
        // The arguments are id, title, column, visible and rows. Without a title the field keeps
        // its usual label, and without rows its default height.
        Item item;
    };
    // A label becomes a title only if it says something new: " Byline: " is trimmed, loses its
    // colon and then equals the identifier, so no title is kept. A column of 1 or 2 means the
    // right one, and text that is no number means the left. Visible accepts "true" in any
    // capitals, so "yes" hides the field, while a missing attribute shows it. Sections ignore
    // NumRows.
    const Row rows[] = {
        {"LabelLikeIdentifier", R"(Identifier="Byline" FieldName=" Byline: ")", Item("Creator/Photographer", std::nullopt, 0, true)},
        {"OwnLabel", R"(Identifier="Byline" FieldName="Photographer")", Item("Creator/Photographer", QStringLiteral("Photographer"), 0, true)},
        {"LabelLikeFieldId", R"(Identifier="Copyright Notice" FieldName="Copyright")", Item("Copyright", std::nullopt, 0, true)},
        {"CaptionLabel", R"(Identifier="Description/Caption" FieldName="Caption:")", Item("Description/Caption", std::nullopt, 0, true)},
        {"SupplementalNeverTitled", R"(Identifier="Supp Cat 2" FieldName="More")", Item("Supplemental Categories", std::nullopt, 0, true)},
        {"OneRowIsDefault", R"(Identifier="City" NumRows="1")", Item("City", std::nullopt, 0, true)},
        {"FourRows", R"(Identifier="City" NumRows="4")", Item("City", std::nullopt, 0, true, 4)},
        {"RightColumn", R"(Identifier="City" Column="2")", Item("City", std::nullopt, 1, true)},
        {"OddColumn", R"(Identifier="City" Column="x")", Item("City", std::nullopt, 0, true)},
        {"VisibleInCapitals", R"(Identifier="City" Visible="TRUE")", Item("City", std::nullopt, 0, true)},
        {"VisibleYesIsHidden", R"(Identifier="City" Visible="yes")", Item("City", std::nullopt, 0, false)},
        {"Section", R"(Identifier="Group Label 2" FieldName="Where:" Column="1" NumRows="5")",
         Item("group:Group Label 2", QStringLiteral("Where"), 1, true)},
        {"UntitledSection", R"(Identifier="Group Label 3" Visible="false")", Item("group:Group Label 3", std::nullopt, 0, false)},
    };
    for (const Row &row : rows) {
        const std::optional<FieldLayout::PMLayout> layout = FieldLayout::fromPM("<L>" + field(1, row.attributes) + "</L>");
        ASSERT_TRUE(layout) << row.name;
        // Only the first item comes from the row; those behind it are the hidden fields added to
        // complete the layout.
        EXPECT_EQ(layout->layout.items.front(), row.item) << row.name;
    }
}

TEST(FieldLayoutPM, RepeatsAndUnknownFields)
{
    const std::optional<FieldLayout::PMLayout> layout = FieldLayout::fromPM(
        "<L>" + field(1, R"(Identifier="Supp Cat 2" Column="1")") + field(2, R"(Identifier="Supp Cat 3")")
        + field(3, R"(Identifier="Rating")") + field(4, R"(Identifier="Wire Slug")")
        + field(5, R"(Identifier="Hidden Thing" Visible="false")") + field(6, R"(Identifier="Group Label 1")")
        + field(7, R"(Identifier="Group Label 1")") + field(8, R"(Identifier="Zone")") + "</L>");
    ASSERT_TRUE(layout);
    // An unknown field is reported only if it was visible, so "Hidden Thing" is missing here.
    EXPECT_EQ(layout->skipped, QStringList({"Wire Slug", "Zone"}));
    const QList<Item> &items = layout->layout.items;
    // Supp Cat 2 and 3 stand for the same field. The first one decides, which is why the column is
    // 1.
    EXPECT_EQ(items.at(0), Item("Supplemental Categories", std::nullopt, 1, true));
    EXPECT_EQ(items.at(1).id, QStringLiteral("group:Group Label 1"));
    EXPECT_EQ(items.at(2).id, QStringLiteral("group:Group Label 1"));
    EXPECT_EQ(items.at(3), Item("Description/Caption", std::nullopt, 0, false));
    // Both sections with the same label stay, in front of the 54 fields; only repeated fields are
    // merged.
    EXPECT_EQ(items.size(), 2 + 54);
}

TEST_F(PMXFiles, BothLayoutsFromAnArchive)
{
    // The folder entry and the image, whose bytes are not valid UTF-8, must not disturb the
    // reading of the two preference files.
    const QString path = archive({{"Prefs/"},
                                  {"Prefs/Panels.plist", escapedTemplate().toUtf8()},
                                  {"Prefs/Info.xml", xmlInfo().toUtf8()},
                                  {"Prefs/Image.jpg", QByteArray("\xFF\xD8\xFF\xE0\xC3", 5)}});
    const FieldLayout::PMXImport imported = FieldLayout::readPMX(path);
    ASSERT_TRUE(imported.info);
    ASSERT_TRUE(imported.templateLayout);
    EXPECT_EQ(imported.info->items.front(), Item("group:Group Label 1", QStringLiteral("Story"), 0, true));
    EXPECT_EQ(imported.info->items.at(1), Item("Creator/Photographer", std::nullopt, 0, true));
    EXPECT_EQ(imported.templateLayout->items.front(), Item("Headline", QStringLiteral("Head"), 0, true));
    EXPECT_EQ(imported.templateLayout->items.at(1), Item("Description Writer", QStringLiteral("Writer"), 1, true));
    // One list holds the unknown fields of both panels: "Agency Code" is from the template and
    // "Wire Slug" from the info panel.
    EXPECT_EQ(imported.skipped, QStringList({"Agency Code", "Wire Slug"}));
}

TEST_F(PMXFiles, FirstFileInNameOrderDecides)
{
    // The two files differ only in the Byline label. "a.xml" is second in the archive but first by
    // name, so its "By" has to win.
    const QString other = QString(xmlInfo()).replace("Byline:", "By");
    const QString path = archive({{"b.xml", xmlInfo().toUtf8()}, {"a.xml", other.toUtf8()}});
    const FieldLayout::PMXImport imported = FieldLayout::readPMX(path);
    ASSERT_TRUE(imported.info);
    EXPECT_EQ(imported.info->item("Creator/Photographer")->title, QStringLiteral("By"));
    EXPECT_FALSE(imported.templateLayout);
}

TEST_F(PMXFiles, OnlyTheTemplateLayout)
{
    const FieldLayout::PMXImport imported = FieldLayout::readPMX(archive({{"x.plist", escapedTemplate().toUtf8()}}));
    EXPECT_FALSE(imported.info);
    EXPECT_TRUE(imported.templateLayout);
    EXPECT_EQ(imported.skipped, QStringList({"Agency Code"}));
}

TEST_F(PMXFiles, ArchiveWithoutLayouts)
{
    // The byte E9 is a Latin-1 letter and not valid UTF-8 in this place. The file is passed over
    // although its element is complete, and the import goes on without an error.
    QByteArray latin1("<CustomizedIPTCInfoSettings><Field_1 Identifier=\"Caf\xE9\"/></CustomizedIPTCInfoSettings>");
    const FieldLayout::PMXImport imported =
        FieldLayout::readPMX(archive({{"readme.txt", "hello"}, {"latin1.xml", latin1}, {"empty/"}}));
    EXPECT_FALSE(imported.info);
    EXPECT_FALSE(imported.templateLayout);
    EXPECT_TRUE(imported.skipped.isEmpty());
}

// Hostile and broken archives are refused with a sentence naming the file, and nothing
// is unpacked anywhere.
TEST_F(PMXFiles, BadArchivesAreRefused)
{
    // Temporary files are sent to this folder for the length of the test, so anything unpacked
    // there would show when it is checked at the end.
    QTemporaryDir temporary;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));

    struct Row
    {
        const char *name;
        // Called in the loop just before reading. The archives share one path, so making them all
        // while the table is filled would leave only the last.
        std::function<QString()> make;
        const char *says;
    };
    const QByteArray info = xmlInfo().toUtf8();
    const Row rows[] = {
        {"ClimbsOut", [&] { return archive({{"a.xml", info}, {"../../evil.xml", info}}); }, "outside"},
        {"AbsoluteName", [&] { return archive({{"/etc/evil.xml", info}}); }, "outside"},
        {"BackslashClimb", [&] { return archive({{"dir\\..\\..\\evil.xml", info}}); }, "outside"},
        {"DeclaresHugeSize",
         [&] {
             const QString path = archive({{"a.xml", info}});
             // Only the size the archive declares changes, to about 4 GB; the data stays small.
             // The refusal therefore has to come from the declared size.
             ZipFixture::setDeclaredSize(path, "a.xml", 0xF0000000u);
             return path;
         },
         "too large"},
        {"InflatesBeyondItsSize",
         [&] {
             const QString path = archive({{"a.xml", info + QByteArray(100000, ' ')}});
             // The reverse case: 64 bytes are declared, but more than 100000 come out. A check of
             // the declared size alone would let this through, so the limit must hold while
             // unpacking.
             ZipFixture::setDeclaredSize(path, "a.xml", 64);
             return path;
         },
         "unpacks to more"},
        {"NotAnArchive",
         [&] {
             const QString path = folder.filePath("Agency.PMX");
             TestFiles::put(path, info);
             return path;
         },
         "isn't a zip archive"},
        {"Missing", [&] { return folder.filePath("Missing.PMX"); }, "No such file"},
    };
    for (const Row &row : rows) {
        const QString path = row.make();
        try {
            FieldLayout::readPMX(path);
            // This records a failure without ending the test, so the other rows still run and
            // TMPDIR is put back.
            ADD_FAILURE() << row.name << " was read";
        } catch (const FieldLayout::PMXError &error) {
            EXPECT_TRUE(error.sentence().contains(row.says)) << row.name << ": " << error.what();
            EXPECT_TRUE(error.sentence().contains(QFileInfo(path).fileName())) << row.name << ": " << error.what();
        }
    }
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // The archive itself is all that may be in the folder, so no row has left an unpacked file
    // beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"Agency.PMX"}));
    qputenv("TMPDIR", previousTemp);
}

TEST(ZipArchive, LimitsOnWhatIsRead)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.zip");
    ZipFixture::write(path, {{"one", QByteArray(1000, 'a')}, {"two", QByteArray(1000, 'b')}, {"dir/"}});

    ZipArchive whole(path);
    ASSERT_EQ(whole.entries().size(), 3);
    EXPECT_EQ(whole.read(whole.entries().at(1)), QByteArray(1000, 'b'));
    EXPECT_TRUE(whole.entries().at(2).isFolder);

    // The limits are the size of one entry, the total size and the number of entries. An entry of
    // 1000 bytes breaks a limit of 999, and three entries break a limit of 2, since the folder
    // counts too. Both are refused on opening.
    EXPECT_THROW(ZipArchive(path, {999, 10000, 10}), ZipArchive::Failure);
    EXPECT_THROW(ZipArchive(path, {1000, 10000, 2}), ZipArchive::Failure);
    // The total is counted as entries are read, not on opening: the first read uses 1000 of the
    // 1500 bytes, and the second would reach 2000.
    ZipArchive capped(path, {1000, 1500, 10});
    capped.read(capped.entries().at(0));
    EXPECT_THROW(capped.read(capped.entries().at(1)), ZipArchive::Failure);

    // Only a part that is exactly ".." climbs, so dots within a name are harmless. "a/../../b"
    // goes down one folder and up two, ending outside, and a drive prefix counts as leaving too.
    EXPECT_FALSE(ZipArchive::escapesFolder("a/..b/c"));
    EXPECT_FALSE(ZipArchive::escapesFolder("a/b.."));
    EXPECT_TRUE(ZipArchive::escapesFolder("a/../../b"));
    EXPECT_TRUE(ZipArchive::escapesFolder("C:evil"));
    EXPECT_TRUE(ZipArchive::escapesFolder(".."));
}
