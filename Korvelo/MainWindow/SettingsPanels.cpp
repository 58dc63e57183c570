// The settings window, and what the main window does when a setting of it changes.
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "Platform/Notifications.h"

#include <QMainWindow>
#include <QMenuBar>

namespace {

const QString settingsPanel = QStringLiteral("settings");
constexpr QSize settingsSize(920, 620);

} // namespace

void MainController::showPreferences()
{
    // A window open already follows "prefsPane" by itself: it comes forward on that page.
    QPointer<MainController> self(this);
    showPanel(settingsPanel, tr("Settings"), settingsSize, [self](const std::function<void()> &) -> QWidget * {
        PreferencesView::Services services;
        // Tests answer through the controller's runner; otherwise the window asks, modal to itself.
        if (self && self->m_alertRunner)
            services.runAlert = self->m_alertRunner;
        services.sendCommand = [self](const QString &command) {
            if (!self)
                return;
            if (command == QLatin1String("showShortcuts:"))
                self->showShortcuts();
            else if (command == QLatin1String("setCodes:"))
                self->showCodeReplacements();
        };
        if (self) {
            services.makeLoginToggle = self->makeLoginToggle;
            // menuWidget(), not menuBar(), which would make an empty bar when there is none.
            services.menu = qobject_cast<QMenuBar *>(self->window()->menuWidget());
        }
        return new PreferencesView(std::move(services));
    });
}

void MainController::observePairJPEGSetting()
{
    QPointer<MainController> self(this);
    Notifications::center().observe(
        SettingsPages::pairJPEGChanged, this,
        [self](const Notification &) {
            if (!self)
                return;
            self->m_pipeline->setPairJPEG(self->m_library ? self->m_library->pairJPEGMap() : QHash<QString, QString>());
            // Every picture may have come from the other file of its pair.
            self->m_pipeline->reset();
            self->m_grid->reloadData();
            if (self->m_mode == Mode::loupe)
                self->refreshLoupe();
        },
        Notifications::Delivery::MainThread);
}
