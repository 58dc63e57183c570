#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class Library;
struct SheetTab;

// The window's showing of sheets: a tab's sheet brought up in the grid, a library put in
// place of the shown one, and the window's title, which the Home screen holds back while
// it covers the window. The main window's controller answers for it.
class SheetShowing
{
public:
    virtual ~SheetShowing() = default;
    // Makes `tab` (already the current tab) the shown sheet and brings the window in step.
    virtual void show(const std::shared_ptr<SheetTab> &tab, bool keepPictures) = 0;
    // The shown tab's grid takes the selection and scroll offset its record holds.
    virtual void restorePlace(const SheetTab &tab) = 0;
    // Puts `library` (wired) in place of the shown tab's `old` one, carrying the view
    // settings, the selection (`select` by path, none: the present one) and the scroll.
    virtual void install(const std::shared_ptr<Library> &library, const std::shared_ptr<Library> &old,
                         const std::optional<QSet<QString>> &select, bool keepPictures) = 0;
    // Gives a new library the shared undo stack and the window's callbacks; returns it.
    virtual std::shared_ptr<Library> wire(std::shared_ptr<Library> library) = 0;
    // Shows `library` (wired) without a tab of its own, or no sheet.
    virtual void setLibrary(std::shared_ptr<Library> library) = 0;
    // Whether `library` is the shown sheet's; late answers for another are dropped.
    virtual bool isCurrent(const std::weak_ptr<Library> &library) const = 0;
    // Whether the Home screen covers the window.
    virtual bool homeShown() const = 0;
    // Takes the Home screen away; the title set while it covered the window comes back.
    virtual void hideHome() = 0;
    // Titles the window, or keeps the title for when the Home screen goes.
    virtual void setWindowTitle(const QString &title) = 0;
};
