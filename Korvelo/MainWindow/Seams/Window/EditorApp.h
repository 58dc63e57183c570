#pragma once

#include <QIcon>
#include <QString>

// An application that can open a photo, as the "Edit in" menus list it: its desktop entry's
// path (what the editing command is given), its display name and its icon.
struct EditorApp
{
    QString path;
    QString name;
    QIcon icon;
};
