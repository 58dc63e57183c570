#pragma once

#include "Korvelo/MainWindow/Seams/Window/EditorApp.h"
#include "KorveloCore/Photos/ColorClasses.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class CommandAction;
class QMenu;

// The right-click menu of photos, on a contact-sheet cell or in the loupe: a header
// counting the photos, then every photo command, each item sending the same command as
// the main menu's (by name, through `send`). It is made afresh for each opening, so its
// header, Edit item, Paste item and person item say how things stand at that moment.
//
// Main thread only.
namespace PhotoContextMenu {

struct Inputs
{
    // The photos a rating, class or tag item changes; the loupe's one photo while the
    // menu addresses the loupe.
    int targets = 0;
    bool addressesLoupe = false;
    // The photos the other commands act on (the Edit item counts them).
    int operationPhotos = 0;
    ColorClasses classes = ColorClasses::pm6Qel();
    // The class swatches, index 0 for class 1.
    QList<QColor> swatches;
    QList<EditorApp> editors;
    // The preferred editor's path and name, none without one.
    std::optional<QString> preferredEditor;
    std::optional<QString> preferredEditorName;
    // Files a paste would copy; the Paste item shows only for one or more.
    int pasteCount = 0;
    // A person sheet's person: none off a person sheet, else the person's name if known.
    std::optional<std::optional<QString>> person;
    std::function<void(CommandAction &item)> send;
    // Why a command cannot run yet; its item is greyed with the reason. Unset, all run.
    std::function<std::optional<QString>(const QString &command)> whyUnavailable;
};

// The whole menu, owned by the caller.
QMenu *build(const Inputs &inputs);
// The menu of a click where no photo is selected: the Paste item alone; none without
// files to paste.
QMenu *pasteOnly(int pasteCount, const std::function<void(CommandAction &item)> &send);

// "Paste 1 File Here", "Paste 3 Files Here".
QString pasteTitle(int count);
// "Edit", "Edit in Darktable", "Edit 4 Photos", "Edit 4 Photos in Darktable".
QString editTitle(int photos, const std::optional<QString> &editorName);

} // namespace PhotoContextMenu
