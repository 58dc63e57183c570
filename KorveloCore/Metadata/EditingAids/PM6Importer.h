#pragma once

#include <QString>
#include <QStringList>

// Carries Photo Mechanic 6's settings over to this program's (colour classes, label lines,
// metadata template, number keys, auto-advance, wrap-around, sequence number, Info text,
// code character, print and slide-show texts, ingest destination), reading its preferences
// database at PM6Settings::defaultPath().
//
// Main thread: it writes the settings and the colour classes in force.
namespace PM6Importer {

// "importedPM6": set by the first import that found the preferences; the launch import
// runs while it is unset.
inline const QString importedKey = QStringLiteral("importedPM6");
bool imported();

// Imports, and gives one short phrase per group of settings taken; empty when the
// preferences were not found or can't be read, and then nothing was changed.
// `overwrite` true (the settings window's button) replaces what the import covers, the
// global template too unless the imported one is empty. False (at launch, unasked) writes
// only settings still unset here, and the template only while the current one is empty:
// what the user set here in the meantime is never lost to a later launch. The sequence
// number and the ingest destination are filled only while unset, either way.
QStringList run(bool overwrite);

// "Imported: " + the phrases joined by "; " + ".", or the sentence that says the
// preferences weren't found.
QString resultText(const QStringList &phrases);

} // namespace PM6Importer
