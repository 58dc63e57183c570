#include "KorveloCore/ContentCredentials/C2PA_Remote.h"

#include <QXmlStreamReader>

namespace C2PA {

namespace {

const QString dcTerms = QStringLiteral("http://purl.org/dc/terms/");
const QString provenance = QStringLiteral("provenance");
// A reference into the file's own manifest store: where the store is, not an address.
const QString selfReference = QStringLiteral("self#jumbf=");

// Every format keeps its XMP packet as plain text: the packet is found by its root
// element, wherever the format put it.
QByteArrayView xmpPacket(QByteArrayView file)
{
    const qsizetype start = file.indexOf(QByteArrayView("<x:xmpmeta"));
    if (start < 0)
        return {};
    const QByteArrayView end("</x:xmpmeta>");
    const qsizetype stop = file.indexOf(end, start);
    return stop < 0 ? QByteArrayView() : file.sliced(start, stop - start + end.size());
}

} // namespace

std::optional<QString> remoteManifest(QByteArrayView file)
{
    const QByteArrayView packet = xmpPacket(file);
    if (packet.isEmpty())
        return std::nullopt;
    QXmlStreamReader xml(packet.toByteArray());
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Written as a property of the description, or as an element of its own.
        QString value = xml.attributes().value(dcTerms, provenance).trimmed().toString();
        if (value.isEmpty() && xml.namespaceUri() == dcTerms && xml.name() == provenance)
            value = xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
        if (!value.isEmpty())
            return value.startsWith(selfReference) ? std::nullopt : std::optional(value);
    }
    return std::nullopt;
}

} // namespace C2PA
