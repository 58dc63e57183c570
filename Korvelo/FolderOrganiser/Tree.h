#pragma once

#include "Korvelo/FolderOrganiser/Node.h"
#include "Korvelo/FolderOrganiser/Sample.h"
#include "Korvelo/FolderOrganiser/Setup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The preview of the folders a set of answers makes, computed afresh at every call: the
// project's top folders on the main drive, repeating levels shown by invented examples.
namespace FO::Tree {

// The name of the project the organiser is open for; absent or empty, an example name
// stands in. Set by whoever opens the organiser, read on the main thread only.
std::optional<QString> &projectName();
// projectName, or the example name for the answers.
QString projectFolderName(const Setup &setup);

QList<Node> build(const Setup &setup);
QList<Node> buildCustom(const Setup &setup);
// The folders, from the project folder down, the sample photo lands in.
QStringList path(const Setup &setup, const Sample &sample);
// Makes the preview's folders (and the backup drive's, unless there is no backup) inside
// `folder` and returns the project folder made there, each under the name the preview
// shows (cleaned as ingest cleans it), so nothing is made outside `folder`. Throws
// std::filesystem::filesystem_error at the first folder that can't be made.
QString make(const Setup &setup, const QString &folder);

} // namespace FO::Tree
