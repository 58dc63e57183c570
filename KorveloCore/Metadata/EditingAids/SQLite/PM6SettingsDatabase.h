#pragma once

#include "KorveloCore/Metadata/EditingAids/PM6Settings.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Photo Mechanic 6's preferences database read through SQLite, inside the SQLite module
// (LazyModule): only importing those settings and blank Lightroom catalogues need SQLite.
// Reached through PM6Settings::load, which names the file in the failure it shows.
namespace PM6SettingsDatabase {

using Reason = PM6Settings::LoadError::Reason;

// What went wrong, in the words that follow the file's name.
struct Failure
{
    Reason reason;
    QString detail;
};

// Copies the database at `path` page by page under SQLite's own locking into the empty
// file at `copyPath`, so a write by Photo Mechanic is either wholly in the copy or not at
// all. Throws Failure.
void backUp(const QString &path, const QString &copyPath);

// The key-value table of the copy. Throws Failure.
QHash<QString, QByteArray> readTable(const QString &copyPath);

} // namespace PM6SettingsDatabase
