#pragma once

#include <QString>

// What a card keeps beside its photos that an ingest must neither call photos nor date
// today: a QuickTime clip and a 360 recording from a later day, and a HEIC whose capture
// date was lost.
namespace MixedCard {

// Adds to the card's DCIM/100CANON folder MVI_0003.MOV and VID_0004.insv, last written
// at noon on 20 June 2024, and IMG_0005.HEIC with no capture date in it. False when a
// clip's time could not be set.
[[nodiscard]] bool addClipsAndAnUndatedPhoto(const QString &card);

} // namespace MixedCard
