#pragma once

#include <QString>

// Where the analysis networks' files are: the file an environment variable names, else the
// file at a path relative to the running program's folder or to one of its five nearest
// parent folders (the build tree keeps its models beside the programs), else in the
// installed program's resources (InstalledResources: /usr/share/korvelo/Models).
namespace ModelFiles {

// The model's path, or empty when the variable is unset and no folder has the file.
QString find(const char *environmentVariable, const QString &relativePath);

} // namespace ModelFiles
