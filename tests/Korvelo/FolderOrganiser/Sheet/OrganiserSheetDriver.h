#pragma once

#include "Korvelo/FolderOrganiser/Sheet/FolderOrganiserSheet.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

// An organiser sheet on a two-day project with a backup, on settings of its own, shown;
// the plan it hands over is kept. Controls are found as a user's assistive tools find
// them: by accessible name, among those showing.
class OrganiserSheetDriver : public testing::Test
{
protected:
    void SetUp() override { sheet.show(); }

    FO::Organiser &o() { return sheet.organiser(); }

    template<typename Widget = QPushButton>
    QList<Widget *> controls(const QString &name, QWidget *within = nullptr)
    {
        QWidget *root = within ? within : &sheet;
        QList<Widget *> shown;
        for (Widget *widget : root->findChildren<Widget *>())
            if (widget->accessibleName() == name && widget->isVisibleTo(&sheet))
                shown.append(widget);
        return shown;
    }
    template<typename Widget = QPushButton>
    Widget *control(const QString &name, QWidget *within = nullptr)
    {
        const QList<Widget *> shown = controls<Widget>(name, within);
        return shown.isEmpty() ? nullptr : shown.first();
    }
    QPushButton *button(const QString &name) { return control<QPushButton>(name); }

    Defaults settings;
    std::optional<FolderPlan> used;
    FolderOrganiserSheet sheet{{.name = QStringLiteral("SpringGala_10-Jun-2027"),
                                .mainPlace = QStringLiteral("Computer \u203A Projects"),
                                .backupPlace = QStringLiteral("Computer \u203A Backups"),
                                .days = 2},
                               [this](const FolderPlan &plan) { used = plan; }, {}, nullptr, settings};
};
