/*
 * Opens the sheet's photos in an outside editor and offers the list of apps to choose from. The
 * last app chosen is kept in the defaults, leads the list and is used when a call names none.
 * Launching happens on a pool thread, after any question has been answered on the calling one.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Beep.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Platform/Defaults.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QThreadPool>

namespace {

const QString editorKey = QStringLiteral("editorApp");
const QString noAskKey = QStringLiteral("editManyNoAsk");
// More photos than this ask before they open.
constexpr qsizetype quietCount = 5;

} // namespace

std::optional<QString> MainController::preferredEditor()
{
    // A remembered entry that no longer exists on disk counts as none, so the desktop's default
    // app takes over.
    const std::optional<QString> entry = Defaults::standard().stringValue(editorKey);
    if (entry && !entry->isEmpty() && QFileInfo::exists(*entry))
        return entry;
    return std::nullopt;
}

QList<DesktopApps::App> MainController::editorApps() const
{
    if (!m_library)
        return {};
    const QList<int> photos = opPhotos();
    // One photo stands for the whole selection: the apps offered are those for the first photo's
    // file.
    const std::optional<int> photo = photos.isEmpty() ? currentPhotoIndex() : std::optional<int>(photos.first());
    if (!photo)
        return {};
    QList<DesktopApps::App> apps = DesktopApps::forFile(m_library->photos().at(*photo).url());
    if (const std::optional<QString> preferred = preferredEditor()) {
        // Canonical paths make two routes to the same entry equal, so the preferred app is listed
        // once, at the front.
        const QString entry = QFileInfo(*preferred).canonicalFilePath();
        apps.removeIf([&](const DesktopApps::App &app) { return QFileInfo(app.entry).canonicalFilePath() == entry; });
        if (const std::optional<DesktopApps::App> app = DesktopApps::fromEntry(*preferred))
            apps.prepend(*app);
    }
    return apps;
}

void MainController::editPhotos(const std::optional<QString> &app, bool single)
{
    // Stored before the checks below, so the choice is remembered even if nothing is opened.
    if (app)
        Defaults::standard().setValue(editorKey, *app);
    const std::optional<QString> editor = app ? app : preferredEditor();
    if (!m_library)
        return;
    QList<int> photos = opPhotos();
    if (single && photos.size() > 1) {
        const std::optional<int> current = currentPhotoIndex();
        photos = {current && photos.contains(*current) ? *current : photos.first()};
    }
    if (photos.isEmpty()) {
        Beep::sound();
        return;
    }
    // Five photos open at once; six bring up the question.
    if (photos.size() > quietCount && !Defaults::standard().boolValue(noAskKey).value_or(false)) {
        Alert alert{QStringLiteral("Open %1 photos in an editor?").arg(photos.size()), {},
                    {QStringLiteral("Open"), Alert::cancel}, QStringLiteral("Don't ask again")};
        // Answer 0 is the first button, Open; a tick is saved only with that answer.
        if (runAlert(alert) != 0)
            return;
        if (*alert.ticked)
            Defaults::standard().setValue(noAskKey, true);
    }
    QStringList files;
    for (int photo : photos)
        files.append(m_library->photos().at(photo).url());
    QThreadPool::globalInstance()->start([editor, files] {
        if (editor)
            DesktopApps::launch(*editor, files);
        else
            for (const QString &file : files)
                DesktopApps::openWithDefault(file);
    });
}

int MainController::runAlert(const Alert &alert)
{
    return m_alertRunner ? m_alertRunner(alert) : alert.runModal(m_window.get());
}
