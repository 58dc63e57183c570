#include "KorveloCore/Metadata/Embedded/LegacyIptc.h"

#include "KorveloCore/FileFormats/IptcIim.h"
#include "KorveloCore/FileFormats/JpegSegments.h"
#include "KorveloCore/FileFormats/PhotoshopResources.h"
#include "KorveloCore/FileFormats/TiffStructure.h"

#include <algorithm>

namespace LegacyIptc {

namespace {

using IptcIim::DataSet;
using PhotoshopResources::Resource;

constexpr quint16 iptcTag = 33723;
constexpr quint16 photoshopTag = 34377;

// The application record's datasets that the metadata working group maps to XMP.
struct Mapping
{
    const char *fieldId;
    quint8 number;
};

constexpr Mapping mappings[] = {
    {"Title/Object Name", 5},
    {"Urgency", 10},
    {"Category", 15},
    {"Supplemental Categories", 20},
    {"Keywords", 25},
    {"Special Instructions", 40},
    {"Creator/Photographer", 80},
    {"Creator's Job Title", 85},
    {"City", 90},
    {"Sublocation", 92},
    {"State/Province", 95},
    {"ISO Country Code", 100},
    {"Country", 101},
    {"Job ID/Trans Ref", 103},
    {"Headline", 105},
    {"Credit", 110},
    {"Source", 115},
    {"Copyright", 116},
    {"Description/Caption", 120},
    {"Description Writer", 122},
};

bool isPhotoshopSegment(QByteArrayView jpeg, const JpegSegments::Segment &s)
{
    return s.marker == JpegSegments::APP13 && JpegSegments::hasSignature(jpeg, s, PhotoshopResources::signature);
}

// A JPEG's resource blocks: Photoshop spreads them over several APP13 segments when they
// outgrow one, each segment beginning with the signature, so the payloads are joined.
struct JpegBlocks
{
    QList<JpegSegments::Segment> segments;
    QList<Resource> resources;
};

std::optional<JpegBlocks> jpegBlocks(QByteArrayView jpeg)
{
    JpegBlocks found;
    QByteArray joined;
    for (const JpegSegments::Segment &s : JpegSegments::walk(jpeg).segments) {
        if (!isPhotoshopSegment(jpeg, s))
            continue;
        found.segments.append(s);
        joined += jpeg.sliced(s.payloadOffset(), s.payloadSize()).sliced(PhotoshopResources::signature.size());
    }
    const auto resources = PhotoshopResources::resources(joined);
    if (!resources)
        return std::nullopt;
    found.resources = *resources;
    return found;
}

// The IIM block of resources: the data of every IPTC resource, joined, as writers that
// split it leave it.
std::optional<QByteArray> iimOf(const QList<Resource> &resources)
{
    std::optional<QByteArray> block;
    for (const Resource &resource : resources)
        if (resource.id == PhotoshopResources::iptcId)
            block = block.value_or(QByteArray()) + resource.data;
    return block;
}

std::optional<QByteArray> tiffIim(QByteArrayView file)
{
    const auto tiff = TiffStructure::at(file, 0, file.size());
    const auto ifd0 = tiff ? tiff->ifd(tiff->firstIfdOffset()) : std::nullopt;
    if (!ifd0)
        return std::nullopt;
    if (const TiffStructure::Entry *entry = ifd0->find(iptcTag)) {
        const auto value = tiff->value(*entry);
        return value ? std::optional<QByteArray>(value->toByteArray()) : std::nullopt;
    }
    const TiffStructure::Entry *entry = ifd0->find(photoshopTag);
    const auto value = entry ? tiff->value(*entry) : std::nullopt;
    const auto resources = value ? PhotoshopResources::resources(*value) : std::nullopt;
    return resources ? iimOf(*resources) : std::nullopt;
}

std::optional<QByteArray> iimOf(EmbeddedXMP::Container container, QByteArrayView file)
{
    switch (container) {
    case EmbeddedXMP::Container::Jpeg: {
        const auto blocks = jpegBlocks(file);
        return blocks ? iimOf(blocks->resources) : std::nullopt;
    }
    case EmbeddedXMP::Container::Tiff:
        return tiffIim(file);
    case EmbeddedXMP::Container::Heif:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

IPTC::Items read(EmbeddedXMP::Container container, QByteArrayView file)
{
    const auto block = iimOf(container, file);
    const auto dataSets = block ? IptcIim::parse(*block) : std::nullopt;
    if (!dataSets)
        return {};
    const IptcIim::Encoding encoding = IptcIim::encoding(*dataSets);
    IPTC::Items items;
    for (const DataSet &set : *dataSets) {
        if (set.record != IptcIim::applicationRecord)
            continue;
        const auto mapping = std::find_if(std::begin(mappings), std::end(mappings), [&](const Mapping &m) { return m.number == set.number; });
        const QString text = IptcIim::decoded(set.value, encoding).trimmed();
        if (mapping != std::end(mappings) && !text.isEmpty())
            items[QLatin1String(mapping->fieldId)].append(text);
    }
    return items;
}

} // namespace LegacyIptc
