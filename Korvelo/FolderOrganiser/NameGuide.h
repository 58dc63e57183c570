#pragma once

#include "Korvelo/FolderOrganiser/Setup.h"

#include <QList>
#include <QString>

#include <utility>

// How the folders of a set of answers will be named, for Guide Me's summary: an example
// name as the folder will look, and one sentence on what it holds and how its name is
// made. The examples are fixed: only the kind and the level switches choose the lines.
namespace FO::NameGuide {

QList<std::pair<QString, QString>> lines(const Setup &setup);

} // namespace FO::NameGuide
