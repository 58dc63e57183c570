// The Find and Find and Replace panels, opened from the menus and the project panel.
#include "Korvelo/FindCommands/FindCommands.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/MainWindow/Seams/Window/PanelShowing.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "Korvelo/MetadataWindows/Find/FindView.h"

#include <QCoreApplication>

void FindCommands::showFind(bool replace, const std::optional<QSet<QString>> &only)
{
    const QString key = replace ? QStringLiteral("replace") : QStringLiteral("find");
    HostedWindow *open = m_neighbours.panels.openPanel(key);
    if (only && open && !replace && m_findModel) {
        m_findModel->lookOnlyIn(*only);
        open->showWindow();
        return;
    }
    if (open) {
        open->showWindow();
        return;
    }
    const QString title = replace ? QCoreApplication::translate("MainController", "Find and Replace")
                                  : QCoreApplication::translate("MainController", "Find");
    const QSize size = replace ? QSize(560, 365) : QSize(560, 330);
    QPointer<FindCommands> self(this);
    m_neighbours.panels.showPanel(key, title, size, [self, replace, &only](const std::function<void()> &) -> QWidget * {
        auto *model = new FindModel(replace);
        if (only)
            model->lookOnlyIn(*only);
        model->run = [self](FindModel &running, bool replacing) {
            if (self)
                self->runFind(running, replacing);
        };
        auto *view = new FindView(*model);
        model->setParent(view); // the model lives as long as its panel
        if (self && !replace)
            self->m_findModel = model;
        return view;
    });
}
