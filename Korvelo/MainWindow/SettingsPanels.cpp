// The settings window, and what the main window does when a setting of it changes.
#include "Korvelo/MainWindow/SettingsPanels.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/MainWindow/Seams/Window/CodeReplacementsShowing.h"
#include "Korvelo/MainWindow/Seams/Sheet/CullSheet.h"
#include "Korvelo/MainWindow/Seams/Loupe/LoupeRefresh.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MainWindow/Seams/Window/ParentWindow.h"
#include "Korvelo/MainWindow/Seams/Sheet/SheetPictures.h"
#include "Korvelo/MainWindow/Seams/Window/UserMessages.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "KorveloCore/Previews/SidecarEdits.h"
#include "Platform/Desktop/Notifications.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>

namespace {

const QString settingsPanel = QStringLiteral("settings");

} // namespace

SettingsPanels::SettingsPanels(const Neighbours &neighbours)
    : m_neighbours(neighbours)
{
}

void SettingsPanels::showPreferences()
{
    // A window open already follows "prefsPane" by itself: it comes forward on that page.
    QPointer<SettingsPanels> self(this);
    HostedWindow *window = m_neighbours.panels.showPanel(settingsPanel, tr("Settings"), PreferencesView::minimum, [self](const std::function<void()> &) -> QWidget * {
        PreferencesView::Services services;
        // Tests answer through the controller's runner; otherwise the window asks, modal to itself.
        if (self && self->m_neighbours.messages.alertRunner())
            services.runAlert = self->m_neighbours.messages.alertRunner();
        services.sendCommand = [self](const QString &command) {
            if (!self)
                return;
            if (command == QLatin1String("showShortcuts:"))
                self->showShortcuts();
            else if (command == QLatin1String("setCodes:"))
                self->m_neighbours.codes.showCodeReplacements();
        };
        services.sidecarEditsAvailable = &SidecarEdits::available;
        if (self) {
            services.makeLoginToggle = self->makeLoginToggle;
            // menuWidget(), not menuBar(), which would make an empty bar when there is none.
            services.menu = qobject_cast<QMenuBar *>(self->m_neighbours.window.window()->menuWidget());
        }
        return new PreferencesView(std::move(services));
    });
    // Unlike the other panels it keeps its view's smallest size: any smaller, rows of its
    // pages lie over each other and their captions are cut.
    window->setMinimumSize(PreferencesView::minimum);
}

void SettingsPanels::observePairJPEGSetting()
{
    QPointer<SettingsPanels> self(this);
    Notifications::center().observe(
        SettingsPages::pairJPEGChanged, this,
        [self](const Notification &) {
            if (!self)
                return;
            const Neighbours &neighbours = self->m_neighbours;
            const std::shared_ptr<Library> &library = neighbours.sheet.library();
            neighbours.pictures.pipeline()->setPairJPEG(library ? library->pairJPEGMap() : QHash<QString, QString>());
            // Every picture may have come from the other file of its pair.
            neighbours.pictures.pipeline()->reset();
            neighbours.sheet.grid()->reloadData();
            if (neighbours.sheet.place().mode() == SheetPlace::Mode::loupe)
                neighbours.loupe.refreshLoupe();
        },
        Notifications::Delivery::MainThread);
}
