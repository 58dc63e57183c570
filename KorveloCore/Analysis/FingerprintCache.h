#pragma once

#include <QString>

// Where the feature-print fingerprints of one photo folder are cached: the file
// "Fingerprints/<digest>.json" in the support folder, with the note
// Housekeeping::folderNote names beside it holding the folder's canonical path, so the
// housekeeping can tell whose cache it is.
namespace FingerprintCache {

// The cache file of a photo folder: the first 8 bytes of the SHA-256 digest of its
// canonical path, as 16 lower-case hexadecimal digits, and ".json".
QString folderCache(const QString &folder);

} // namespace FingerprintCache
