/*
 * Opens the targeted photos in an outside editor and lists the editors a menu can offer for them.
 * The remembered editor is a desktop entry kept in the settings: editPhotos stores it when called
 * with an application, chosenEditor reads it back and looks it up, and editorChoices puts it ahead
 * of the desktop's own suggestions. File paths are gathered on the calling thread, the launch runs
 * on the thread pool, and a failure returns to the main thread as a banner.
 */
#include "Korvelo/MainWindow/SheetOutput.h"

#include "Korvelo/Common/Desktop/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MainWindow/Seams/Sheet/CommandTargets.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Desktop/DesktopApps.h"
#include "Platform/Threads/MainThread.h"

#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QThreadPool>

namespace {

const QString editorKey = QStringLiteral("editorApp");
const QString noAskKey = QStringLiteral("editManyNoAsk");
// More photos than this ask before they open.
constexpr qsizetype quietCount = 5;

// The menus' form of a desktop entry: its icon from the theme, or the file it names.
EditorApp editorApp(const DesktopApps::App &app)
{
    const QIcon icon = QFileInfo(app.icon).isAbsolute() ? QIcon(app.icon) : QIcon::fromTheme(app.icon);
    return {app.entry, app.name, icon};
}

// What the window says when the desktop opened none of `count` photos in an editor.
QString couldNotOpen(qsizetype count)
{
    return QStringLiteral("%1 couldn't be opened: no application is set to edit %2. Choose one under Image › Edit in.")
        .arg(count == 1 ? QStringLiteral("The photo") : QStringLiteral("%1 photos").arg(count),
             count == 1 ? QStringLiteral("it") : QStringLiteral("them"));
}

} // namespace

// None when nothing is stored, when the stored entry is empty, and when the desktop can't resolve
// it. In that last case the setting stays as it was.
std::optional<EditorApp> SheetOutput::chosenEditor()
{
    const std::optional<QString> entry = Defaults::standard().stringValue(editorKey);
    if (!entry || entry->isEmpty())
        return std::nullopt;
    const std::optional<DesktopApps::App> app = DesktopApps::fromEntry(*entry);
    return app ? std::optional(editorApp(*app)) : std::nullopt;
}

QList<EditorApp> SheetOutput::editorChoices() const
{
    if (!m_sheet.library())
        return {};
    const QList<int> photos = m_targets.opPhotos();
    // Without target photos the current one decides which editors are listed, so the list can be
    // filled where editPhotos would only beep.
    const std::optional<int> photo = photos.isEmpty() ? m_sheet.currentPhotoIndex() : std::optional<int>(photos.first());
    if (!photo)
        return {};
    QList<EditorApp> apps;
    const std::optional<EditorApp> preferred = chosenEditor();
    if (preferred)
        apps.append(*preferred);
    // Compared with links resolved, so an editor reached by two paths to one entry isn't listed
    // twice.
    const QString preferredEntry = preferred ? QFileInfo(preferred->path).canonicalFilePath() : QString();
    for (const DesktopApps::App &app : DesktopApps::forFile(m_sheet.library()->photos().at(*photo).url()))
        if (QFileInfo(app.entry).canonicalFilePath() != preferredEntry)
            apps.append(editorApp(app));
    return apps;
}

void SheetOutput::editPhotos(const std::optional<QString> &app, bool single)
{
    // Stored before the photos are looked at: the choice is remembered even if nothing opens.
    if (app)
        Defaults::standard().setValue(editorKey, *app);
    const std::optional<EditorApp> preferred = chosenEditor();
    // A named application is used as given, without the lookup. None at all means each file goes
    // to its default application.
    const std::optional<QString> editor = app ? app : preferred ? std::optional(preferred->path) : std::nullopt;
    if (!m_sheet.library())
        return;
    QList<int> photos = m_targets.opPhotos();
    // Targets 4, 7 and 9 with 7 current open 7; with 2 current they open 4.
    if (single && photos.size() > 1) {
        const std::optional<int> current = m_sheet.currentPhotoIndex();
        photos = {current && photos.contains(*current) ? *current : photos.first()};
    }
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    // Five photos open at once without a question, six ask first.
    if (photos.size() > quietCount && !Defaults::standard().boolValue(noAskKey).value_or(false)) {
        Alert alert{QStringLiteral("Open %1 photos in an editor?").arg(photos.size()), {},
                    {QStringLiteral("Open"), Alert::cancel}, QStringLiteral("Don't ask again")};
        if (m_messages.runAlert(alert) != 0)
            return;
        // Reached only after "Open": a tick followed by Cancel leaves the question on.
        if (*alert.ticked)
            Defaults::standard().setValue(noAskKey, true);
    }
    QStringList files;
    for (int photo : photos)
        files.append(m_sheet.library()->photos().at(photo).url());
    // A launch that fails is said on the window: the log alone leaves the user pressing a
    // command that seems to do nothing.
    const QPointer<SheetOutput> self(this);
    QThreadPool::globalInstance()->start([editor, files, self] {
        QStringList unopened;
        if (editor) {
            // One launch takes the whole list, so its failure counts every file; the default route
            // below counts file by file.
            if (!DesktopApps::launch(*editor, files))
                unopened = files;
        } else {
            for (const QString &file : files)
                if (!DesktopApps::openWithDefault(QUrl::fromLocalFile(file)))
                    unopened.append(file);
        }
        if (unopened.isEmpty())
            return;
        MainThread::post([self, count = unopened.size()] {
            if (self)
                self->m_messages.showBanner(couldNotOpen(count), false, false);
        });
    });
}
