#pragma once

#include "Korvelo/ContactSheet/Pictures/ThumbBuilder.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class FolderScans;
class ShownLibrary;
class SheetPictures;
class ThumbOfferHolder;
class UserMessages;

// The offer to build the thumbnails of a network sheet, in the bar over the grid, and the
// thumbnail builds the offer and the navigator start.
//
// Threads: main thread only; the cache is asked on the thread pool and answers here.
class ThumbnailOffer : public QObject
{
    Q_OBJECT

public:
    // Opens the settings window on the page "prefsPane" names; set by the window.
    std::function<void()> showSettings;
    // What the offer and the builds reach, each through the part of its owner they need.
    struct Neighbours
    {
        ShownLibrary &sheet;
        SheetPictures &pictures;
        ThumbOfferHolder &bar;
        FolderScans &scans;
        UserMessages &messages;
    };
    explicit ThumbnailOffer(const Neighbours &neighbours);

    // "thumbOfferOn": whether a network sheet may be offered its thumbnails; true unless
    // a Boolean false is stored.
    static bool thumbOfferOn();

    // Hides the bar and connects its buttons. Called once, at creation.
    void setUpThumbOffer();
    // Decides afresh whether the shown sheet gets the offer; called each time a sheet tab
    // is shown, after the pipeline took the sheet's maps. The missing thumbnails are
    // looked up in the background and the bar shows later, if at all.
    void updateThumbOffer();
    // The bar's buttons.
    void thumbOfferBuild();
    void thumbOfferNotNow();
    void thumbOfferNever();
    // Starts building once the cache is known to have room; otherwise asks the user
    // whether to build what fits, open the caching settings or cancel.
    void startThumbBuild(const QList<ThumbItem> &items, const QString &key, const QString &title);
    // The navigator's "Build Thumbnails" for folders, alone or with their subfolders.
    void buildThumbnails(const QStringList &folders, bool recursive);

private:
    Neighbours m_neighbours;
    QList<ThumbItem> m_thumbOfferPending;
    std::optional<QString> m_thumbOfferKey;
    QSet<QString> m_thumbOfferAnswered; // answered sheet keys, for this run only
};
