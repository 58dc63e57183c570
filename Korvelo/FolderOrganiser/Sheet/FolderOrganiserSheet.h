#pragma once

#include "Korvelo/FolderOrganiser/Organiser.h"
#include "KorveloCore/Ingest/Planning/FolderPlan.h"
#include "Platform/Settings/Defaults.h"

#include <QDialog>

#include <functional>
#include <optional>

class OrganiserView;

// The Folder Organiser as a project's opener sees it: made with the facts of one project,
// it shows the organiser window and hands back a folder plan when the user uses the
// design. It writes nothing to disk of its own; it closes itself after calling back.
//
// Thread: main thread only.
class FolderOrganiserSheet : public QDialog
{
    Q_OBJECT

public:
    struct Project
    {
        QString name = {};        // the project's folder; empty before it has one
        QString mainPlace = {};   // where its folder is made, as the user reads it
        std::optional<QString> backupPlace = {}; // absent: the project keeps no backup
        int days = 1;
        std::optional<FolderPlan> plan = {};
    };

    FolderOrganiserSheet(const Project &project, std::function<void(const FolderPlan &)> onUse,
                         std::function<void()> onCancel, QWidget *parent = nullptr,
                         Defaults &settings = Defaults::standard());

    FO::Organiser &organiser() { return m_organiser; }

    static constexpr QSize preferredSize{1180, 760};
    static constexpr QSize smallestSize{1040, 680};

public slots:
    // Escape and every Cancel: the opener hears it, then the sheet closes.
    void reject() override;

private:
    void prepare(const Project &project);

    FO::Organiser m_organiser;
    std::function<void()> m_onCancel;
    OrganiserView *m_view = nullptr;
};
