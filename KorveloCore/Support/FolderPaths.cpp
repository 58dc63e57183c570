/*
 * Splits cleaned paths into lists of names and compares or rejoins those lists; rebased() is
 * below() followed by joined(). It works on text alone, so symlinks are not resolved.
 */
#include "KorveloCore/Support/FolderPaths.h"

#include <QDir>

namespace FolderPaths {

QStringList components(const QString &path)
{
    return QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

std::optional<QStringList> below(const QString &path, const QString &folder)
{
    const QStringList inner = components(path);
    const QStringList outer = components(folder);
    // The size check must come first, since first() needs at least that many names.
    if (inner.size() < outer.size() || inner.first(outer.size()) != outer)
        return std::nullopt;
    return inner.sliced(outer.size());
}

QString joined(const QString &root, const QStringList &names)
{
    return names.isEmpty() ? QDir::cleanPath(root) : QDir::cleanPath(root) + QLatin1Char('/') + names.join(u'/');
}

std::optional<QString> rebased(const QString &path, const QString &from, const QString &to)
{
    const std::optional<QStringList> inner = below(path, from);
    if (!inner)
        return std::nullopt;
    return joined(to, *inner);
}

} // namespace FolderPaths
