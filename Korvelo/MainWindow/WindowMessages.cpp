/*
 * Keeps the state of one banner and tells listeners through bannerChanged() when it is shown or
 * hidden. showBanner() is the common path: the two callback makers end in it too, and each showing
 * starts a fresh timer that later hides the banner. The callbacks hold a guarded pointer, since
 * they may be called after this object is gone.
 */
#include "Korvelo/MainWindow/WindowMessages.h"

#include "Korvelo/MainWindow/Seams/Window/MessageWindows.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int goodSeconds = 5;
constexpr int otherSeconds = 12;

} // namespace

WindowMessages::WindowMessages(MessageWindows &windows)
    : m_windows(windows)
{
}

QColor WindowMessages::bannerColor(bool good, bool info)
{
    // Tested before `good`, because both flags may be set and the first match decides.
    if (info)
        return QColor(58, 74, 92); // slate blue
    if (good)
        return QColor(46, 125, 50); // green
    return QColor(255, 59, 48); // the desktop's red
}

void WindowMessages::showBanner(const QString &message, bool good, bool info)
{
    qInfo("Korvelo: %s", qUtf8Printable(message));
    m_banner = {QStringLiteral("  ") + message, bannerColor(good, info), true};
    // A new banner replaces the last one's timer too: it stays its own full time.
    m_bannerTimer = std::make_unique<QTimer>();
    m_bannerTimer->setSingleShot(true);
    // The time follows `good` alone: a slate blue banner stays 12 seconds with `good` off, but 5
    // with it on.
    m_bannerTimer->setInterval(std::chrono::seconds(good ? goodSeconds : otherSeconds));
    connect(m_bannerTimer.get(), &QTimer::timeout, this, [this] {
        // Hiding clears just the flag; text and colour stay in m_banner, so a reader has to check
        // `shown`.
        m_banner.shown = false;
        emit bannerChanged();
    });
    m_bannerTimer->start();
    // Sent once m_banner is complete and its timer runs, so a listener reading banner() gets the
    // new message.
    emit bannerChanged();
    // Pressed in the preview window, a command's answer would be behind it on the main
    // window: it shows where the user pressed too.
    if (PreviewWindow *preview = m_windows.previewIfMade(); preview && preview->isActiveWindow())
        preview->flash(message);
}

// An empty failure list with no `banner` shows nothing and leaves a banner already on screen in
// place.
std::function<void(const QStringList &)> WindowMessages::bannerWhenWritten(const std::optional<QString> &banner)
{
    QPointer<WindowMessages> self(this);
    return [self, banner](const QStringList &failures) {
        if (!self)
            return;
        if (!failures.isEmpty())
            self->showBanner(failures.join(QStringLiteral("; ")), false, false);
        else if (banner)
            self->showBanner(*banner, true, false);
    };
}

void WindowMessages::hideBanner()
{
    // Dropping the timer keeps an old timeout from signalling a second hide later.
    m_bannerTimer.reset();
    m_banner.shown = false;
    emit bannerChanged();
}

std::function<void(const QString &)> WindowMessages::redBanner()
{
    return [self = QPointer(this)](const QString &sentence) {
        if (self)
            self->showBanner(sentence, false, false);
    };
}

void WindowMessages::showError(const QString &title, const std::exception &error)
{
    // A self-test run has nobody to close the box, and exec() would wait for an answer, so the
    // error goes to the log instead.
    if (m_windows.selfTestRun()) {
        qWarning("Korvelo: %s: %s", qUtf8Printable(title), error.what());
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, title, QMessageBox::Ok, m_windows.window());
    box.setInformativeText(QString::fromUtf8(error.what()));
    box.exec();
}
