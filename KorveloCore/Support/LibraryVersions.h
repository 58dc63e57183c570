#pragma once

#include <QList>
#include <QString>

// The versions of the libraries that do the program's main work, as the running program
// loaded them, for the About box. Those of the modules loaded on first use load them.
namespace LibraryVersions {

struct Library
{
    QString name;
    // "missing" when the module that carries it is not there.
    QString version;
};

// Qt, Exiv2, LibRaw, FFmpeg and OpenCV, in that order.
QList<Library> all();

} // namespace LibraryVersions
