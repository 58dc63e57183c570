#pragma once

#include "KorveloCore/Photos/Photo.h"

#include <QList>
#include <QStringList>

class MainController;
class QWidget;

// The sheets that give the shown sheet's photos new names or new places: Rename Photos and
// its rename run, and Copy/Move Photos. Each opens on the main window, or on the preview
// window while keyboard commands address it, with the photos' template contexts read once
// every queued metadata write has reached the files, so sidecars travel complete.
//
// Thread: main thread only.
class FileSheets
{
public:
    explicit FileSheets(MainController &main);

    void renamePhotos();

    // Renames every photo's files to its new stem, all or nothing; "Nothing was renamed"
    // with the reason when any step fails, else the sheet is read again with the photos
    // selected under their new names.
    void rename(const QList<Photo> &photos, const QStringList &stems);

private:
    QWidget *sheetParent() const;

    MainController &m_main;
};
