#pragma once

#include <QSet>
#include <QString>

class Library;

// A sheet's photos re-found by path where their indices do not last: a new Library of
// the same folders, the next launch.
namespace PhotoPaths {

QSet<QString> pathsOf(const Library &library, const QSet<int> &indices);
// The indices of the photos of `library` at `paths`; paths it does not list are dropped.
QSet<int> indicesOf(const Library &library, const QSet<QString> &paths);

} // namespace PhotoPaths
