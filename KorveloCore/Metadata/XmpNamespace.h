#pragma once

#include <QLatin1String>

// The namespace URIs of the XMP properties the program reads and writes. Each is the URI
// that the schema's owner publishes for the prefix, and other programs match on it, so
// none of them may ever change.
namespace XmpNamespace {

inline constexpr QLatin1String rdf("http://www.w3.org/1999/02/22-rdf-syntax-ns#");
// The x:xmpmeta element around a packet's rdf:RDF.
inline constexpr QLatin1String xmpMeta("adobe:ns:meta/");
inline constexpr QLatin1String xmp("http://ns.adobe.com/xap/1.0/");
inline constexpr QLatin1String dc("http://purl.org/dc/elements/1.1/");
inline constexpr QLatin1String iptcCore("http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/");
inline constexpr QLatin1String iptcExt("http://iptc.org/std/Iptc4xmpExt/2008-02-29/");
inline constexpr QLatin1String exif("http://ns.adobe.com/exif/1.0/");
inline constexpr QLatin1String photoshop("http://ns.adobe.com/photoshop/1.0/");
inline constexpr QLatin1String xmpRights("http://ns.adobe.com/xap/1.0/rights/");
inline constexpr QLatin1String plus("http://ns.useplus.org/ldf/xmp/1.0/");
inline constexpr QLatin1String lightroom("http://ns.adobe.com/lightroom/1.0/");
inline constexpr QLatin1String gettyImages("http://xmp.gettyimages.com/gift/1.0/");
inline constexpr QLatin1String cameraRaw("http://ns.adobe.com/camera-raw-settings/1.0/");
inline constexpr QLatin1String tiff("http://ns.adobe.com/tiff/1.0/");
inline constexpr QLatin1String photoMechanic("http://ns.camerabits.com/photomechanic/1.0/");

// The program's own properties (the lock flag, the crop, template switches). Chosen once;
// sidecars written by every version of the program carry it.
inline constexpr QLatin1String korvelo("http://ns.korvelo.app/1.0/");

} // namespace XmpNamespace
