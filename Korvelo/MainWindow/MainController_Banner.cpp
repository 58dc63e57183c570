/*
 * Shows one banner at a time over the window, logs its text and hides it when a single-shot timer
 * runs out. Views redraw on bannerChanged, sent once when m_banner is filled and again when it is
 * hidden.
 */
#include "Korvelo/MainWindow/MainController.h"

#include <QPointer>
#include <QTimer>

namespace {

constexpr int goodSeconds = 5;
constexpr int otherSeconds = 12;

} // namespace

QColor MainController::bannerColor(bool good, bool info)
{
    // Info is tested first, so good and info together give slate blue, yet showBanner still times
    // that banner by good alone: 5 seconds.
    if (info)
        return QColor(58, 74, 92); // slate blue
    if (good)
        return QColor(46, 125, 50); // green
    return QColor(255, 59, 48); // the desktop's red
}

void MainController::showBanner(const QString &message, bool good, bool info)
{
    qInfo("Korvelo: %s", qUtf8Printable(message));
    m_banner = {QStringLiteral("  ") + message, bannerColor(good, info), true};
    // A new banner replaces the last one's timer too: it stays its own full time.
    m_bannerTimer = std::make_unique<QTimer>();
    m_bannerTimer->setSingleShot(true);
    m_bannerTimer->setInterval(std::chrono::seconds(good ? goodSeconds : otherSeconds));
    connect(m_bannerTimer.get(), &QTimer::timeout, this, [this] {
        m_banner.shown = false;
        emit bannerChanged();
    });
    m_bannerTimer->start();
    emit bannerChanged();
}

std::function<void(const QStringList &)> MainController::bannerWhenWritten(const std::optional<QString> &banner)
{
    QPointer<MainController> self(this);
    return [self, banner](const QStringList &failures) {
        if (!self)
            return;
        // Failures win over the given text; with no failures and no text, nothing is shown.
        if (!failures.isEmpty())
            self->showBanner(failures.join(QStringLiteral("; ")), false, false);
        else if (banner)
            self->showBanner(*banner, true, false);
    };
}
