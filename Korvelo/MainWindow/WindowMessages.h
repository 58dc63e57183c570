#pragma once

#include "Korvelo/Common/Windows/Alert.h"
#include "Korvelo/MainWindow/Seams/Window/FailureBanner.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class MessageWindows;
class QTimer;

// What the main window tells the user: the one-line banner over the top of the grid, and
// alerts modal to the window, which tests answer through their own runner.
//
// Threads: main thread only.
class WindowMessages : public QObject, public UserMessages, public FailureBanner
{
    Q_OBJECT

public:
    explicit WindowMessages(MessageWindows &windows);

    // The one-line banner over the top of the grid.
    struct Banner
    {
        QString text; // two spaces, then the message
        QColor color;
        bool shown = false;
    };
    const Banner &banner() const { return m_banner; }
    // Shows `message` in place of any banner, writes it to the system log and hides it
    // after 5 seconds when `good`, else 12. `info` (slate blue) wins over `good` (green);
    // neither is a failure (red). With the preview window in front, it flashes there too.
    void showBanner(const QString &message, bool good, bool info) override;
    static QColor bannerColor(bool good, bool info);
    // Hides the banner and stops its timer.
    void hideBanner();
    // The end of a metadata write while the window lives: the failure lines joined by "; "
    // in a red banner, else `banner` (when given) in a green one.
    std::function<void(const QStringList &failures)> bannerWhenWritten(const std::optional<QString> &banner) override;
    // Shows a sentence in a red banner as long as the window lives (the backup helpers call
    // it on the main thread).
    std::function<void(const QString &)> redBanner() override;

    // Runs a modal alert and gives the index of the button pressed. Tests install their
    // own runner; the standard one is Alert::runModal.
    void setAlertRunner(AlertRunner runner) { m_alertRunner = std::move(runner); }
    const AlertRunner &alertRunner() const override { return m_alertRunner; }
    // Runs `alert` now, through the installed runner or modally over the main window, and
    // gives the index of the button pressed.
    int runAlert(const Alert &alert) override;
    // Runs the alert, modal to the main window, from a block performed on the main event
    // loop, so that it never runs inside the caller's own work, and hands the answer to
    // `answered` while the window still exists.
    void alertLater(Alert alert, std::function<void(int)> answered) override;
    // A warning alert whose informative text is the error's.
    void showError(const QString &title, const std::exception &error) override;

signals:
    // banner() changed.
    void bannerChanged();

private:
    MessageWindows &m_windows;
    Banner m_banner;
    std::unique_ptr<QTimer> m_bannerTimer;
    AlertRunner m_alertRunner;
};
