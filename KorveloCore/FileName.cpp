/*
 * Cuts a path's text at its last slash and at the last point of its name, without asking the file
 * system.
 */
#include "KorveloCore/FileName.h"

namespace FileName {

namespace {

qsizetype nameStart(const QString &path)
{
    // Without a slash, -1 + 1 gives 0, the start of the path.
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

// Index of the point that starts the extension, or -1.
qsizetype extensionPoint(const QString &path)
{
    const qsizetype start = nameStart(path);
    const qsizetype point = path.lastIndexOf(QLatin1Char('.'));
    // Strictly after the start, so ".profile" has no extension, nor has "a.b/c", whose point lies
    // in the folder; "a.tar.gz" has "gz".
    return point > start ? point : -1;
}

} // namespace

QString name(const QString &path)
{
    return path.mid(nameStart(path));
}

QString stem(const QString &path)
{
    const qsizetype start = nameStart(path);
    const qsizetype point = extensionPoint(path);
    return point < 0 ? path.mid(start) : path.mid(start, point - start);
}

QString extension(const QString &path)
{
    const qsizetype point = extensionPoint(path);
    return point < 0 ? QString() : path.mid(point + 1);
}

QString lowerExtension(const QString &path)
{
    return extension(path).toLower();
}

QString withoutExtension(const QString &path)
{
    const qsizetype point = extensionPoint(path);
    return point < 0 ? path : path.left(point);
}

QString folder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Without this "/a" would give an empty folder, the same answer as a bare "a".
    if (slash == 0)
        return QStringLiteral("/");
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace FileName
