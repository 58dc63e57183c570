#pragma once

#include "Korvelo/MainWindow/FeatureCommands/CommandNeighbours.h"
#include "KorveloCore/Metadata/Templates/Variables.h"
#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QStringList>

#include <optional>


// The sheets that give the shown sheet's photos new names or new places: Rename Photos and
// its rename run, and Copy/Move Photos. Each opens on the main window, or on the preview
// window while keyboard commands address it, with the photos' template contexts read once
// every queued metadata write has reached the files, so sidecars travel complete.
//
// Thread: main thread only.
class FileSheets
{
public:
    explicit FileSheets(const CommandNeighbours &neighbours);

    void renamePhotos();
    // The Copy/Move Photos sheet; confirming starts the copy or move run.
    void copyMovePhotos();

    // Renames every photo's files to its new stem, all or nothing; "Nothing was renamed"
    // with the reason when any step fails, else the sheet is read again with the photos
    // selected under their new names.
    void rename(const QList<Photo> &photos, const QStringList &stems);

private:
    // The operation photos and their template contexts, once queued writes are on disk;
    // none (after telling the user) when no photo is selected.
    struct Operation
    {
        QList<Photo> photos;
        QList<Variables::Context> contexts;
    };
    std::optional<Operation> operation(const QString &verb) const;


    CommandNeighbours m_neighbours;
};
