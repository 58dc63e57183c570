/*
 * Turns an XmpFields value into the text of an XMP packet and can store it as a sidecar.
 * xmpPacket() declares the prefixes of one table on the rdf:Description element, and properties()
 * fills that element through small writers for plain values, arrays and language alternatives.
 * Free-form properties are checked against the same table, so a prefix must be listed there before
 * a fixture can use it. The writers escape values, but element names go in as given.
 */
#include "tests/support/Fixtures.h"

#include "Platform/Files/AtomicFile.h"

#include <QDir>

#include <stdexcept>

namespace Fixtures {

namespace {

// The rdf prefix is left to the rdf:RDF element, which declares it, and xml needs no declaration.
const QMap<QString, QString> &namespaces()
{
    static const QMap<QString, QString> uris = {
        {"xmp", "http://ns.adobe.com/xap/1.0/"},
        {"dc", "http://purl.org/dc/elements/1.1/"},
        {"photoshop", "http://ns.adobe.com/photoshop/1.0/"},
        {"Iptc4xmpCore", "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/"},
        {"xmpMM", "http://ns.adobe.com/xap/1.0/mm/"},
        {"exif", "http://ns.adobe.com/exif/1.0/"},
        {"tiff", "http://ns.adobe.com/tiff/1.0/"},
        {"crs", "http://ns.adobe.com/camera-raw-settings/1.0/"},
        {"lr", "http://ns.adobe.com/lightroom/1.0/"},
    };
    return uris;
}

QString simple(const QString &name, const QString &value)
{
    return QStringLiteral("   <%1>%2</%1>\n").arg(name, value.toHtmlEscaped());
}

QString array(const QString &name, const QString &kind, const QStringList &items, const QString &itemAttributes = {})
{
    QString text = QStringLiteral("   <%1>\n    <rdf:%2>\n").arg(name, kind);
    for (const QString &item : items)
        text += QStringLiteral("     <rdf:li%1>%2</rdf:li>\n").arg(itemAttributes, item.toHtmlEscaped());
    return text + QStringLiteral("    </rdf:%1>\n   </%2>\n").arg(kind, name);
}

QString alternative(const QString &name, const QString &value)
{
    // XMP wants a language on each item of an alternative; x-default marks the text to use when no
    // other language fits.
    return array(name, QStringLiteral("Alt"), {value}, QStringLiteral(" xml:lang=\"x-default\""));
}

QString properties(const XmpFields &fields)
{
    QString text;
    // Tests for presence, not value, so a rating of 0 is still written.
    if (fields.rating)
        text += simple("xmp:Rating", QString::number(*fields.rating));
    if (!fields.label.isEmpty())
        text += simple("xmp:Label", fields.label);
    if (!fields.title.isEmpty())
        text += alternative("dc:title", fields.title);
    if (!fields.description.isEmpty())
        text += alternative("dc:description", fields.description);
    if (!fields.creators.isEmpty())
        text += array("dc:creator", "Seq", fields.creators);
    if (!fields.keywords.isEmpty())
        text += array("dc:subject", "Bag", fields.keywords);
    if (!fields.dateCreated.isEmpty())
        text += simple("photoshop:DateCreated", fields.dateCreated);
    for (auto it = fields.properties.cbegin(); it != fields.properties.cend(); ++it) {
        // An undeclared prefix would make the packet ill-formed XML. The prefix is what precedes
        // the first colon, "dc" in "dc:title"; a key without a colon is looked up whole.
        if (!namespaces().contains(it.key().section(':', 0, 0)))
            throw std::invalid_argument("Fixtures: unknown XMP prefix in " + it.key().toStdString());
        text += simple(it.key(), it.value());
    }
    return text;
}

} // namespace

QByteArray xmpPacket(const XmpFields &fields)
{
    QString declarations;
    for (auto it = namespaces().cbegin(); it != namespaces().cend(); ++it)
        declarations += QStringLiteral("\n    xmlns:%1=\"%2\"").arg(it.key(), it.value());
    // One arg() call fills both places in a single pass, so a "%1" inside a title stays as it is;
    // chained calls would replace it.
    const QString packet = QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                                          "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                                          " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                                          "  <rdf:Description rdf:about=\"\"%1>\n"
                                          "%2"
                                          "  </rdf:Description>\n"
                                          " </rdf:RDF>\n"
                                          "</x:xmpmeta>\n"
                                          "<?xpacket end=\"w\"?>")
                               .arg(declarations, properties(fields));
    return packet.toUtf8();
}

QString paddedPacket(const QString &packet, qint64 bytes)
{
    constexpr qint64 size = 1024;
    const auto comment = [](qint64 length) { return QStringLiteral("<!--") + QString(length - 8, QLatin1Char('a')) + QStringLiteral("-->\n"); };
    // Lengths count QString characters. For a packet of 500 and a target of 3000 the padding is
    // 2500: a first comment of 1024 + 452 = 1476, then one whole comment of 1024. The sum is exact
    // only from 1024 of padding upwards.
    const qint64 padding = bytes - packet.size();
    // The first comment takes what the whole ones leave over.
    return comment(size + padding % size) + comment(size).repeated(padding / size - 1) + packet;
}

QString writeSidecar(const QString &folder, const QString &name, const XmpFields &fields)
{
    const QString path = QDir(folder).filePath(name);
    AtomicFile::write(path, xmpPacket(fields));
    return path;
}

} // namespace Fixtures
