#pragma once

#include "KorveloCore/Metadata/IPTC.h"
#include "KorveloCore/Metadata/Embedded/EmbeddedXMP.h"

#include <QByteArrayView>

#include <optional>

// The legacy IPTC-IIM block of a photo file (a JPEG's Photoshop APP13 segments, a TIFF's
// IPTC or Photoshop tag) in the IPTC fields that the metadata working group maps its
// datasets to. Pure; any thread.
namespace LegacyIptc {

// The items of each field the block holds, by field id (a text field has one). Texts are
// decoded by the block's encoding (IptcIim::encoding). Empty when the file has no block
// or it can't be read.
IPTC::Items read(EmbeddedXMP::Container container, QByteArrayView file);

} // namespace LegacyIptc
