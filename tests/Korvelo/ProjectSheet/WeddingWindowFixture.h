#pragma once

#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "Korvelo/ProjectSheet/WeddingProjectView.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "KorveloCore/Selects/LightroomLink.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A wedding project window on empty settings, with the system disk alone mounted, a
// projects and a backups folder to choose, its clock pinned and the folder panel and
// alerts answered by the test. The window's close and created actions are recorded.
class WeddingWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const QString &key : {NewProjectForm::rootKey, NewProjectForm::backupOnKey, NewProjectForm::backupRootKey,
                                   ProjectStore::projectsKey, ProjectStore::currentKey, Volumes::rememberedDrivesKey})
            Defaults::standard().remove(key);
        QDir(LightroomLink::jobsFolder()).removeRecursively();
        Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
        projects = path("Projects");
        backups = path("Backups");
        ASSERT_TRUE(QDir().mkpath(projects));
        ASSERT_TRUE(QDir().mkpath(backups));
    }

    void TearDown() override { Volumes::shared().useRealMounts(); }

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    std::unique_ptr<WeddingProjectView> window(const std::optional<Project> &editing = std::nullopt)
    {
        auto view = std::make_unique<WeddingProjectView>(
            editing, [this] { ++closed; }, [this](const Project &project) { created.append(project); },
            [this] { return now; });
        view->chooseFolder = [this](const QString &message) -> std::optional<QString> {
            asked.append(message);
            return folderAnswers.isEmpty() ? std::nullopt : std::optional(folderAnswers.takeFirst());
        };
        view->alertRunner = [this](const Alert &alert) {
            alerts.append({alert, closed});
            return 0;
        };
        return view;
    }

    // The control whose accessible name is `name` (the `index`th of them); null when none.
    template<typename Widget>
    static Widget *control(const QWidget &view, const QString &name, int index = 0)
    {
        for (Widget *widget : view.findChildren<Widget *>()) {
            if (widget->accessibleName() == name && index-- == 0)
                return widget;
        }
        return nullptr;
    }

    // A label's text while the window shows it; empty while hidden.
    template<typename Widget>
    static QString shown(const QWidget &view, const QString &name)
    {
        const Widget *widget = control<Widget>(view, name);
        return widget && widget->isVisibleTo(&view) ? widget->text() : QString();
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // An alert, with how many times the window had closed when it ran.
    struct Shown
    {
        Alert alert;
        int closedBefore;
    };

    QTemporaryDir m_folder;
    QString projects;
    QString backups;
    QDateTime now = QDateTime(QDate(2026, 11, 15), QTime(10, 0));
    QStringList folderAnswers;
    QStringList asked;
    QList<Shown> alerts;
    int closed = 0;
    QList<Project> created;
};
