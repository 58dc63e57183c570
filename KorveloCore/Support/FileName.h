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

// Plain text order: by Unicode scalar values, so capitals sort before small letters.
// (UTF-16 order alone would put characters beyond U+FFFF before U+E000...U+FFFF.)
bool plainLess(const QString &a, const QString &b);

} // namespace FileName
