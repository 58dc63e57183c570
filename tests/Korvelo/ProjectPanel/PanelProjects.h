#pragma once

#include "KorveloCore/Projects/Project.h"

#include <QStringList>
#include <QTemporaryDir>

// Real project folders for the panel's tests: a project folder in a temporary folder,
// with the subfolders and photos a test asks for.
class PanelProjects
{
public:
    PanelProjects();

    // The project's folder: "<temporary>/Projects/<name>".
    QString folder() const;
    // An event of `days` days from Friday 13 June 2025, its RAWs in "RAWS" when
    // `rawsAndFinals`, else in the project folder itself.
    Project event(qint64 days = 3, bool rawsAndFinals = true) const;
    Project wedding() const;

    // Makes the folder (relative to the project folder) and its parents.
    QString makeFolder(const QString &relative) const;
    // Writes `count` small JPEGs into the folder (made when missing).
    void addPhotos(const QString &relative, int count) const;

private:
    QTemporaryDir m_temporary;
};
