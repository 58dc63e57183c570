#pragma once

#include "Korvelo/FolderOrganiser/Setup.h"
#include "Platform/Settings/Defaults.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The answers the organiser remembers between uses: presets the user saved by name, and
// the answers used last time. Both live in the settings as compact JSON data; every read
// decodes afresh.
namespace FO::Presets {

// The saved presets that read: one damaged preset hides only itself.
QMap<QString, Setup> saved(Defaults &settings = Defaults::standard());
// Stores `answers` under the name trimmed of blanks, replacing a preset of that name;
// an empty name saves nothing (false). Presets that don't read are written back as they
// were; a stored value that isn't a JSON object at all is set aside under a dated key
// first.
bool save(const QString &name, const Setup &answers, Defaults &settings = Defaults::standard());

std::optional<Setup> startHere(Defaults &settings = Defaults::standard());
// None removes the setting.
void setStartHere(const std::optional<Setup> &answers, Defaults &settings = Defaults::standard());

// The names a start can be made from: "Last time" when there are last-time answers, the
// two built-in ones, then the saved presets in plain text order, each name once.
QStringList startChoices(Defaults &settings = Defaults::standard());
// The answers a start choice stands for; the built-in names win over presets of the same
// name, and a name that stands for nothing gives the recommended answers.
Setup startFrom(const QString &choice, Defaults &settings = Defaults::standard());

} // namespace FO::Presets
