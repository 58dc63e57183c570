/*
 * Checks the exporters that turn a list of photos into documents: text lists, XML, KML and KMZ
 * maps, and a web gallery. Each item pairs a photo with the variables its templates draw on. The
 * list and map tests get by with invented paths, while the gallery test makes real JPEGs because
 * pictures are rendered from them. Results are compared with literal text, and xmllint and unzip
 * act as independent readers of the XML and the archive.
 */
#include "KorveloCore/Export/Exporters.h"

#include "KorveloCore/Export/Exporter.h"
#include "tests/support/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The date, in UTC, and the dimensions are fixed so that the expected text can be spelled out in
// the tests. `iptc` feeds the caption variables, while `extra` goes into the photo's info, where
// the map test puts its coordinates as strings.
Exporters::Item exportItem(const QString &path, const QMap<QString, QString> &iptc = {},
                           const QMap<QString, QString> &extra = {})
{
    PhotoInfo info;
    info.captureDate = QDateTime(QDate(2024, 6, 15), QTime(14, 30, 5), QTimeZone::utc());
    info.width = 6000;
    info.height = 4000;
    info.extra = extra;
    Variables::Context context(path, info);
    context.iptc = iptc;
    return {Photo(path), context};
}

// What a tool prints and its exit status, its errors included.
std::pair<int, QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that can't be started or overruns 60 seconds gives -1, which fails a caller's
    // check for status 0.
    if (!process.waitForFinished(60000))
        return {-1, {}};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// Returns the path so that a call can stand inside a list. The file closes when the function
// returns, so the text has been written out before another program opens it.
QString saved(const QTemporaryDir &dir, const QString &name, const QString &text)
{
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return path;
}

// A file that can't be opened is recorded as a failure with its path. The test goes on with an
// empty string, so the checks on the content fail as well.
QString read(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(Exporters, TextListsInCommaAndLineMode)
{
    const QString quotedCaption = QStringLiteral("Cake, \"the\" cut");
    const QList<Exporters::Item> items{
        exportItem(QStringLiteral("/p/a.jpg"), {{QStringLiteral("Description/Caption"), quotedCaption}}),
        exportItem(QStringLiteral("/p/b.jpg"), {{QStringLiteral("Description/Caption"), QStringLiteral("two\nlines")}}),
    };
    // In comma mode a field with a comma, quote or line break is put in quotes and its own quotes
    // are doubled, so the break in the second caption survives. A tab in the line template
    // switches to line mode even if a comma is there too: nothing is quoted, and the break becomes
    // a space to keep one photo to one line. With neither header nor items the text is empty,
    // without even a newline.
    const struct
    {
        const char *name;
        QList<Exporters::Item> items;
        QString header;
        QString line;
        QString text;
    } rows[] = {
        {"comma mode quotes what needs it", items, QStringLiteral("File,Caption"), QStringLiteral("{filename},{caption}"),
         QStringLiteral("File,Caption\na.jpg,\"Cake, \"\"the\"\" cut\"\nb.jpg,\"two\nlines\"\n")},
        {"a tab makes line mode", items, {}, QStringLiteral("{filename},\t{caption}"),
         QStringLiteral("a.jpg,\tCake, \"the\" cut\nb.jpg,\ttwo lines\n")},
        {"nothing at all", {}, {}, QStringLiteral("{filename}"), QString()},
        {"the header alone", {}, QStringLiteral("Files"), QStringLiteral("{filename}"), QStringLiteral("Files\n")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Exporters::text(row.items, row.header, row.line), row.text);
    }
}

// A caption holding a control character, or a file name that was not UTF-8, made every
// XML reader refuse the whole list.
TEST(Exporters, XmlAndKmlStayWellFormed)
{
    QTemporaryDir dir;
    // XML 1.0 allows neither the bell character, nor half a surrogate pair, nor U+FFFE, and
    // writing them as character references is forbidden too. They have to be dropped, while the
    // ampersand, angle brackets and quotes are escaped.
    const QString odd = QStringLiteral("Bell\u0007 & <toast> \"cheers\" it's") + QChar(0xD800) + QChar(0xFFFE);
    // The second photo has a latitude that isn't a number, so it belongs in the XML list but can't
    // be placed on the map.
    const QList<Exporters::Item> items{
        exportItem(QStringLiteral("/p/R&D <1>.jpg"), {{QStringLiteral("Description/Caption"), odd}},
                   {{QStringLiteral("latitude"), QStringLiteral("51.507400")}, {QStringLiteral("longitude"), QStringLiteral("-0.000005")}}),
        exportItem(QStringLiteral("/p/plain.jpg"), {}, {{QStringLiteral("latitude"), QStringLiteral("north")}, {QStringLiteral("longitude"), QStringLiteral("1")}}),
    };
    const QString xml = Exporters::xml(items);
    EXPECT_TRUE(xml.contains(QStringLiteral("<photo file=\"R&amp;D &lt;1&gt;.jpg\" path=\"/p/R&amp;D &lt;1&gt;.jpg\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<iptc field=\"Description/Caption\">Bell &amp; &lt;toast&gt; &quot;cheers&quot; it's</iptc>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("    <captured>2024-06-15 ")));
    // Details the photo doesn't have are left out instead of written as empty elements. The rating
    // and the tagged mark are written even at 0 and false.
    EXPECT_FALSE(xml.contains(QStringLiteral("<iso>")));
    EXPECT_FALSE(xml.contains(QStringLiteral("<lens>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("    <width>6000</width>\n    <height>4000</height>\n    <rating>0</rating>\n    <tagged>false</tagged>\n")));

    const Exporters::Kml kml = Exporters::kml(items, QStringLiteral("Wedding & party"));
    EXPECT_EQ(kml.placed, 1);
    // KML puts the longitude first, then the latitude and the altitude. The input strings
    // "-0.000005" and "51.507400" come back as -5e-06 and 51.5074, so they are read as numbers and
    // printed anew, not copied.
    EXPECT_TRUE(kml.text.contains(QStringLiteral("<coordinates>-5e-06,51.5074,0</coordinates>")));
    EXPECT_TRUE(kml.text.contains(QStringLiteral("<name>Wedding &amp; party</name>")));

    // With --noout xmllint only parses, so status 0 means that the file is well formed, whatever
    // its elements are.
    for (const QString &path : {saved(dir, QStringLiteral("list.xml"), xml), saved(dir, QStringLiteral("map.kml"), kml.text)}) {
        const auto [status, output] = run(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
        EXPECT_EQ(status, 0) << output.toStdString();
    }
}

TEST(Exporters, KmzHoldsTheDocument)
{
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("map.kmz"));
    const QString kml = Exporters::kml({}, QStringLiteral("Empty")).text;
    Exporters::writeKMZ(kml, target);
    const auto [status, listing] = run(QStringLiteral("unzip"), {QStringLiteral("-l"), target});
    EXPECT_EQ(status, 0);
    // The space before the name and the line break after it make sure that the entry is exactly
    // doc.kml at the top of the archive, not inside a folder.
    EXPECT_TRUE(listing.contains(QStringLiteral(" doc.kml\n"))) << listing.toStdString();
    const auto [printed, content] = run(QStringLiteral("unzip"), {QStringLiteral("-p"), target, QStringLiteral("doc.kml")});
    // -p prints the bare content of the entry. As run adds the error output, a complaint from
    // unzip would also break the equality.
    EXPECT_EQ(content, kml);

    // A missing folder isn't created for the archive. The failure's sentence names only the file,
    // not its whole path.
    try {
        Exporters::writeKMZ(kml, QDir(dir.path()).filePath(QStringLiteral("no folder/map.kmz")));
        ADD_FAILURE() << "written";
    } catch (const Exporter::Failure &failure) {
        EXPECT_EQ(failure.sentence(), QStringLiteral("map.kmz: couldn't be written"));
    }
}

// Three pictures are the fewest that give a first page, a last page and one between them.
TEST(Exporters, GalleryPagesLinkTheirNeighbours)
{
    QTemporaryDir dir;
    QList<Exporters::Item> items;
    for (const char *name : {"one.jpg", "two.jpg", "three.jpg"}) {
        Fixtures::JpegFields fields;
        fields.size = {900, 600};
        fields.previewSize = {};
        items.append(exportItem(Fixtures::writeJpeg(dir.path(), QLatin1String(name), fields),
                                {{QStringLiteral("Description/Caption"), QStringLiteral("Vows & rings")}}));
    }
    ExportSettings large;
    large.scaling = ExportSettings::Scaling::Fit;
    large.fitBox = 800;
    large.quality = 0.85;
    QList<double> fractions;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("gallery"));
    const QString index = Exporters::webGallery(items, QStringLiteral("Ann & Ben"), QStringLiteral("{caption}"), folder, large,
                                                [&](double fraction) { fractions.append(fraction); });

    EXPECT_EQ(index, QDir(folder).filePath(QStringLiteral("index.html")));
    // Progress is reported once per picture as the share finished, so it ends at exactly 1.
    EXPECT_EQ(fractions, (QList<double>{1.0 / 3, 2.0 / 3, 1.0}));
    const QString first = read(QDir(folder).filePath(QStringLiteral("pages/0001.html")));
    const QString second = read(QDir(folder).filePath(QStringLiteral("pages/0002.html")));
    const QString third = read(QDir(folder).filePath(QStringLiteral("pages/0003.html")));
    // The first and last pages keep an empty span where a neighbour is missing, so their
    // navigation still has three elements.
    EXPECT_TRUE(first.contains(QStringLiteral("<nav><span></span><a href=\"../index.html\">Ann &amp; Ben</a><a href=\"0002.html\">Next ›</a></nav>")));
    EXPECT_TRUE(third.contains(QStringLiteral("<nav><a href=\"0002.html\">‹ Previous</a><a href=\"../index.html\">Ann &amp; Ben</a><span></span></nav>")));
    EXPECT_TRUE(second.contains(QStringLiteral("<title>Ann &amp; Ben — 2</title>")));
    // The caption comes from the "{caption}" template and is used twice, as the alternative text
    // and below the picture, escaped in both.
    EXPECT_TRUE(second.endsWith(QStringLiteral("<img src=\"../images/0002.jpg\" alt=\"Vows &amp; rings\"><p>Vows &amp; rings</p></body></html>")));
    EXPECT_TRUE(read(index).contains(QStringLiteral(
        "<a href=\"pages/0003.html\"><img src=\"thumbs/0003.jpg\" alt=\"Vows &amp; rings\" loading=\"lazy\"></a>\n</div></body></html>")));
    // Pins the number of lines in the style sheet, so adding or removing a line there means
    // changing this number.
    EXPECT_EQ(read(QDir(folder).filePath(QStringLiteral("style.css"))).count(QLatin1Char('\n')), 5);
    const QImage big(QDir(folder).filePath(QStringLiteral("images/0001.jpg")));
    const QImage thumb(QDir(folder).filePath(QStringLiteral("thumbs/0001.jpg")));
    // Fitting 900 by 600 into a box of 800 gives a height of 600 * 800 / 900 = 533.3, rounded to
    // 533. The thumbnail is 400 wide whatever the large size, and its height of 266.7 becomes 267.
    EXPECT_EQ(big.size(), QSize(800, 533));
    EXPECT_EQ(thumb.size(), QSize(400, 267));

    // A second gallery into the same folder fails at its first picture, never replacing it.
    EXPECT_THROW(Exporters::webGallery(items, QStringLiteral("Again"), {}, folder, large), std::exception);
}

// Without pictures there is no share to report, so the callback must stay silent. The folders, the
// style sheet and an index with a closed grid are still made.
TEST(Exporters, AnEmptyGalleryHasItsFoldersAndAnEmptyGrid)
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("empty"));
    bool called = false;
    const QString index = Exporters::webGallery({}, QStringLiteral("Nothing"), {}, folder, ExportSettings(),
                                                [&](double) { called = true; });
    EXPECT_FALSE(called);
    for (const char *name : {"thumbs", "images", "pages"})
        EXPECT_TRUE(QDir(folder).exists(QLatin1String(name))) << name;
    EXPECT_TRUE(read(index).endsWith(QStringLiteral("<h1>Nothing</h1><div class=\"grid\">\n</div></body></html>")));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("style.css"))));
}

