#pragma once

#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"
#include "Korvelo/FolderOrganiser/Sheet/TreePane.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Controls found as a user's assistive tools find them: by accessible name, among those
// showing in `window` (inside `within` when given).
template<typename Widget = QPushButton>
QList<Widget *> shownControls(QWidget &window, const QString &name, QWidget *within = nullptr)
{
    QWidget *root = within ? within : &window;
    QList<Widget *> shown;
    for (Widget *widget : root->findChildren<Widget *>())
        if (widget->accessibleName() == name && widget->isVisibleTo(&window))
            shown.append(widget);
    return shown;
}

// An organiser sheet on a two-day project with a backup, on settings of its own, shown;
// the plan it hands over is kept.
class OrganiserSheetDriver : public testing::Test
{
protected:
    void SetUp() override { sheet.show(); }

    FO::Organiser &o() { return sheet.organiser(); }

    template<typename Widget = QPushButton>
    QList<Widget *> controls(const QString &name, QWidget *within = nullptr)
    {
        return shownControls<Widget>(sheet, name, within);
    }
    template<typename Widget = QPushButton>
    Widget *control(const QString &name, QWidget *within = nullptr)
    {
        const QList<Widget *> shown = controls<Widget>(name, within);
        return shown.isEmpty() ? nullptr : shown.first();
    }
    QPushButton *button(const QString &name) { return control<QPushButton>(name); }

    // Answers changed as another screen would change them.
    void change(const std::function<void(FO::Setup &)> &edit)
    {
        FO::Setup answers = o().setup();
        edit(answers);
        o().setSetup(answers);
    }

    // The paths of the tree's rows that glow.
    static QStringList glowing(QTreeWidget *tree)
    {
        QStringList paths;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->background(0).color() == TreePane::glowColour())
                paths.append((*it)->data(0, TreePane::pathRole).toString());
        return paths;
    }
    static QStringList names(QTreeWidget *tree)
    {
        QStringList all;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            all.append((*it)->text(0));
        return all;
    }

    Defaults settings;
    std::optional<FolderPlan> used;
    FolderOrganiserSheet sheet{{.name = QStringLiteral("SpringGala_10-Jun-2027"),
                                .mainPlace = QStringLiteral("Computer \u203A Projects"),
                                .backupPlace = QStringLiteral("Computer \u203A Backups"),
                                .days = 2},
                               [this](const FolderPlan &plan) { used = plan; }, {}, nullptr, settings};
};
