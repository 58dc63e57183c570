/*
 * Starts a slide show from the main window. The photos and their contexts are gathered when the
 * command is given, a sheet then asks for the settings, and its answer creates the controller that
 * plays them. The show looks photos up in those gathered lists, while tags and ratings go back to
 * the library through a weak pointer, so a show doesn't keep a replaced sheet alive.
 */
#include "Korvelo/MainWindow/FeatureCommands/SlideShowCommand.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "Korvelo/Output/SlideShowController.h"
#include "Korvelo/Output/SlideShowSettingsView.h"
#include "Platform/Settings/Defaults.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

namespace {

const QSize slideShowSheetSize(560, 250);

// Changes one photo of the sheet the show started from, unless the sheet was replaced.
void change(const std::weak_ptr<Library> &shown, int id, const std::function<void(Photo &)> &how)
{
    // The lock gives null once the library is gone, and the size check skips an index past the end
    // of a library that now holds fewer photos; either way nothing changes.
    if (const std::shared_ptr<Library> library = shown.lock(); library && id < library->photos().size())
        library->update({id}, how);
}

} // namespace

SlideShowCommand::SlideShowCommand(const CommandNeighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void SlideShowCommand::slideShow()
{
    const std::shared_ptr<Library> library = m_neighbours.window.library();
    QList<int> ids = library ? m_neighbours.targets.opPhotos() : QList<int>();
    if (library && ids.isEmpty())
        ids = library->visible();
    if (ids.isEmpty()) {
        Beep::sound();
        return;
    }
    // Kept in the order of ids, as photos is below, so one position in ids finds both.
    const QList<Variables::Context> contexts = m_neighbours.targets.contexts(ids);
    QList<Photo> photos;
    for (int id : ids)
        photos.append(library->photos().at(id));
    const std::weak_ptr<Library> shown = library;
    const QPointer<QMainWindow> window(m_neighbours.window.window());
    Sheet::present(window, QStringLiteral("Slide Show"), slideShowSheetSize, false, [=](Sheet::Close close) {
        return new SlideShowSettingsView(
            SlideShowSettings::saved(Defaults::standard()), ids.size(), std::move(close),
            [=](const SlideShowSettings &settings) {
                // The settings can come back after the main window was destroyed; the guarded
                // pointer is null then.
                if (!window)
                    return;
                // One show at a time: a new one takes the place of one still running.
                for (SlideShowController *running : window->findChildren<SlideShowController *>(Qt::FindDirectChildrenOnly))
                    running->end();
                auto *show = new SlideShowController(
                    ids, settings, [ids, photos](int id) { return photos.at(ids.indexOf(id)); },
                    [ids, contexts](int id) { return contexts.at(ids.indexOf(id)); }, window);
                show->onTag = [shown](int id) {
                    change(shown, id, [](Photo &photo) { photo.setTagged(!photo.isTagged()); });
                };
                show->onRate = [shown](int id, int stars) {
                    change(shown, id, [stars](Photo &photo) { photo.setRating(stars); });
                };
                // Deletion waits for the event loop, since this callback is held by the very
                // object it deletes.
                show->onEnd = [show] { show->deleteLater(); };
                show->begin();
            });
    });
}
