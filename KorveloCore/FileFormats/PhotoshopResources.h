#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// Repairs the Photoshop resource blocks that JPEG files carry in their APP13 segment (the
// legacy IPTC block): other writers leave out the pad byte after an odd-sized block or
// append zero bytes, and strict readers then reject the whole segment. Pure; any thread.
namespace PhotoshopResources {

// The JPEG with its first repairable APP13 segment repaired, everything else unchanged;
// absent when no APP13 segment before the first scan needed repair.
std::optional<QByteArray> padded(QByteArrayView jpeg);

// An APP13 payload ("Photoshop 3.0" and its blocks) with missing pad bytes added and
// trailing zero bytes dropped; absent when nothing changed or the blocks are damaged.
std::optional<QByteArray> fix(QByteArrayView payload);

} // namespace PhotoshopResources
