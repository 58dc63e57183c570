/*
 * Clears the IPTC fields by collecting a removal, an id with no value, for each of them and
 * passing the whole set to one IPTC::write.
 */
#include "KorveloCore/Metadata/Tools.h"

#include "KorveloCore/Metadata/IPTC.h"

namespace Tools {

void deleteIPTC(const Photo &photo, const std::optional<QString> &backupRoot)
{
    IPTC::Changes removals;
    for (const IPTC::Field &field : IPTC::fields()) {
        // The contact is removed through its parts' own ids below.
        if (field.kind != IPTC::Kind::Contact)
            removals.insert(field.id, std::nullopt);
    }
    for (const IPTC::ContactPart &part : IPTC::contactParts())
        removals.insert(part.id, std::nullopt);
    IPTC::write(removals, photo, backupRoot);
}

} // namespace Tools
