#pragma once

#include <QString>

#include <optional>

// Lightroom edits of RAWs that keep them in an XMP sidecar (CR3, NEF, ARW...), shown
// through the DNG converter: it writes a DNG carrying the edits and a preview rendered
// with them, which is kept in the cache "Edited RAWs" under a digest of the RAW, its size,
// its time and its develop settings, so an edit or a changed RAW makes another entry. The
// cache is trimmed to 5 GiB, oldest first.
//
// The converter is an outside program the user installs; none is known on this platform
// until one is set, and then nothing is converted. A conversion blocks its thread (never
// the main one); everything else only reads files. Any thread.
namespace SidecarEdits {

inline const QString enabledKey = QStringLiteral("sidecarEditsViaDNGConverter");
inline constexpr qint64 cacheLimit = qint64(5) << 30;

bool enabled();
// The converter's executable; none where there is none to run.
std::optional<QString> converter();
void setConverter(std::optional<QString> executable);
bool available();

// "stem.xmp" beside the RAW, else "stem.XMP".
std::optional<QString> sidecar(const QString &raw);
// The sidecar's develop settings as one canonical text (sorted "name=value" lines); none
// when it holds none worth converting or isn't UTF-8.
std::optional<QString> settings(const QString &sidecar);
bool hasEdits(const QString &raw);

// Made when asked for.
QString cacheFolder();
std::optional<QString> cacheFile(const QString &raw);
std::optional<QString> cached(const QString &raw);
std::optional<QString> convert(const QString &raw);
void trim(qint64 limit);

} // namespace SidecarEdits
