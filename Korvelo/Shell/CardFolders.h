#pragma once

#include "KorveloCore/Ingest/Cards/CardMountAction.h"

#include <QStringList>

// Which folders of an inserted camera card open as sheets, by the card-mount choice.
// Reads the card synchronously: each subfolder of the base folder is scanned without its
// own subfolders, and the newest choice reads one date per photo.
namespace CardFolders {

struct Opening
{
    QStringList folders; // each in a tab of its own, in this order
    bool recursive = false;
};

// `base`: the card's base folder (its DCIM folder, or the root of a video card).
//  - contactSheet: the base folder with all its subfolders in one sheet;
//  - eachFolder: the subfolders holding photos themselves, in the file manager's name
//    order, when there are two or more and the base folder holds none itself;
//  - newestFolder: the subfolder whose photos were modified last (equal dates: the name
//    sorting last), when the base folder holds no photos itself;
// otherwise the base folder as for contactSheet. Unreadable folders count as empty.
// Only the three sheet choices are meaningful here.
Opening opening(const QString &base, CardMountAction action);

} // namespace CardFolders
