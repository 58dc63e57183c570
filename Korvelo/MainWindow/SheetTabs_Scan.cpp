#include "Korvelo/MainWindow/SheetTabs.h"

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/MainWindow/Seams/Window/CommandWindow.h"
#include "KorveloCore/Photos/PhotoScanner.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QMainWindow>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent>

#include <atomic>

namespace {

constexpr auto panelDelay = std::chrono::milliseconds(500);
constexpr auto countInterval = std::chrono::milliseconds(250);

struct ScanState
{
    std::atomic<bool> cancelled = false;
    std::atomic<int> folders = 0; // read so far, over all given folders
};

std::optional<QList<Photo>> scanAll(const QStringList &folders, ScanState &state)
{
    QList<Photo> photos;
    int before = 0;
    for (const QString &folder : folders) {
        int found = 0;
        std::optional<QList<Photo>> scanned = PhotoScanner::scan(
            folder, true, [&state] { return state.cancelled.load(); },
            [&](int count) {
                found = count;
                state.folders = before + count;
            });
        if (!scanned)
            return std::nullopt;
        photos.append(std::move(*scanned));
        before += found;
    }
    return photos;
}

// The count line stays empty until the first folder has been read.
QString readingText(const QString &folder, int read)
{
    return QStringLiteral("Reading ") + QFileInfo(QDir::cleanPath(folder)).fileName()
           + QStringLiteral(" and its subfolders…\n")
           + (read >= 1 ? QLocale().toString(read) + QStringLiteral(" folders so far") : QString());
}

} // namespace

std::optional<QList<Photo>> SheetTabs::scanWithCancel(const QStringList &folders)
{
    auto state = std::make_shared<ScanState>();
    QFutureWatcher<std::optional<QList<Photo>>> watcher;
    QEventLoop waiting;
    connect(&watcher, &QFutureWatcherBase::finished, &waiting, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([folders, state] { return scanAll(folders, *state); }));

    QProgressDialog panel(m_window.window());
    panel.setWindowTitle(QStringLiteral("Reading folders"));
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setRange(0, 0);
    panel.setCancelButtonText(Alert::cancel);
    panel.setAutoClose(false);
    panel.setAutoReset(false);
    panel.resize(380, 110);
    panel.hide();
    // The reading stops at its next folder and the loop ends when it has. Escape reaches the
    // panel as its shortcut only while it is the active window; otherwise the dialog rejects,
    // which must stop the reading too rather than hide the panel over a read still going.
    const auto cancel = [state] { state->cancelled = true; };
    connect(&panel, &QProgressDialog::canceled, &panel, cancel);
    connect(&panel, &QDialog::rejected, &panel, cancel);
    const QString first = folders.value(0);
    QTimer count;
    connect(&count, &QTimer::timeout, &panel, [&] { panel.setLabelText(readingText(first, state->folders)); });
    QTimer::singleShot(panelDelay, &panel, [&] {
        panel.setLabelText(readingText(first, state->folders));
        panel.show();
        count.start(countInterval);
    });

    if (!watcher.isFinished())
        waiting.exec();
    if (state->cancelled)
        return std::nullopt;
    return watcher.result();
}
