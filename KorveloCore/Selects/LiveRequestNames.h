#pragma once

#include <QString>

// How a live request's typed name and title become folder names, so the sheet's note, the
// request's folder, its Lightroom collection and its export folder all agree.
//
// Stateless.
namespace LiveRequestNames {

// The typed name with control characters (tabs among them) dropped, surrounding spaces
// removed and every "/" made "-": a name can't add a folder level or a line to a job file.
QString cleaned(const QString &typed);

// The title as a folder name: " · " becomes a space and ":" a "."; a long name is cut
// between characters to what a folder's name can hold (FileName::maxNameBytes).
QString folderName(const QString &title);

// The folder that holds a project's live-request folders, relative to the project folder:
// with the finals kept apart from the RAWs, among the finals.
QString parentFolder(bool rawsAndFinals);

} // namespace LiveRequestNames
