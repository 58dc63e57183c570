#pragma once

#include <QString>

// The pieces of a file's name as the photo layer uses them. A leading "." (a hidden file)
// never starts an extension, so ".xmp" has the stem ".xmp" and no extension.
namespace FileName {

// The last path component.
QString name(const QString &path);
// The name without its last extension, letter case as given.
QString stem(const QString &path);
// The last extension without the point, letter case as given; empty when there is none.
QString extension(const QString &path);
// The last extension lower-cased: what file kinds are told by.
QString lowerExtension(const QString &path);
// The whole path without the last extension of its name.
QString withoutExtension(const QString &path);
// The folder holding the path (everything before the last "/").
QString folder(const QString &path);

// The longest name, in UTF-8 bytes, that ext4, XFS, Btrfs and exFAT all accept.
constexpr qsizetype maxNameBytes = 255;

// Control characters and line and paragraph separators: what breaks a line of the ledger
// or the log, or cuts a path short (NUL). No name holds one.
bool isBreakOrControl(QChar c);

// The one cleaning of outside text (card file names, metadata, the user's folder options)
// that becomes one name in a folder: "/" becomes "-"; control characters and line and
// paragraph separators go; leading points go, so the name is never hidden, "." or "..";
// blanks are trimmed; the name is cut between characters to maxNameBytes. `fallback`, as
// given, when nothing is left (an empty fallback lets the caller drop the level).
QString safe(const QString &text, const QString &fallback);
// `path` split at "/" into safe names, levels that clean to nothing dropped: joined to a
// folder, it always names something inside it.
QString safePath(const QString &path);
// `stem` cut between characters so that it and `tail` fit in maxNameBytes, then `tail`:
// the cut keeps an extension and a clash suffix whole. `tail` must leave room for a stem.
QString fitted(const QString &stem, const QString &tail);

// Plain text order: by Unicode scalar values, so capitals sort before small letters.
// (UTF-16 order alone would put characters beyond U+FFFF before U+E000...U+FFFF.)
bool plainLess(const QString &a, const QString &b);

} // namespace FileName
