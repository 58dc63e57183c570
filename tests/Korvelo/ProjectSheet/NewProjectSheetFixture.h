#pragma once

#include "Korvelo/ProjectSheet/NewProjectView.h"
#include "KorveloCore/Projects/ProjectStore.h"
#include "Platform/Settings/Defaults.h"
#include "Platform/Drives/Volumes.h"
#include "tests/support/FakeMount.h"

#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A New Project sheet on empty settings, with the system disk alone mounted, a projects
// and a backups folder to choose, and the folder panel and alerts answered by the test.
class NewProjectSheet : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        for (const QString &key :
             {NewProjectForm::addDateKey, NewProjectForm::rootKey, NewProjectForm::backupOnKey,
              NewProjectForm::backupRootKey, NewProjectForm::makeCatalogKey, NewProjectForm::catalogRootKey,
              Project::dateStyleKey, ProjectStore::projectsKey, ProjectStore::currentKey, Volumes::rememberedDrivesKey})
            Defaults::standard().remove(key);
        Volumes::shared().setFakeMounts({fakeMount("/", "ext4")});
        projects = path("Projects");
        backups = path("Backups");
        ASSERT_TRUE(QDir().mkpath(projects));
        ASSERT_TRUE(QDir().mkpath(backups));
    }

    void TearDown() override { Volumes::shared().useRealMounts(); }

    QString path(const QString &name) const { return QDir(m_folder.path()).filePath(name); }

    std::unique_ptr<NewProjectView> sheet(NewProjectForm form, NewProjectView::Opening opening = {})
    {
        auto view = std::make_unique<NewProjectView>(std::move(form), opening, [this] { ++closes; });
        view->chooseFolder = [this](const QString &message) -> std::optional<QString> {
            asked.append(message);
            return folderAnswers.isEmpty() ? std::nullopt : std::optional(folderAnswers.takeFirst());
        };
        view->alertRunner = [this](const Alert &alert) {
            alerts.append(alert);
            return alertAnswer;
        };
        view->sendCollections = [this](const Project &project) {
            collectionsSent.append(project);
            return LightroomLink::Written{.placed = true};
        };
        return view;
    }

    // How often the sheet's close action ran.
    int closes = 0;

    // The first day of the forms the tests start.
    static inline const QDateTime june11 = QDate(2025, 6, 11).startOfDay();

    // A form as the main window's New Project command starts it.
    static NewProjectForm newForm(const QString &name, const QDateTime &firstDay)
    {
        NewProjectForm form = NewProjectForm::fromSettings();
        form.name = name;
        form.firstDay = firstDay;
        form.catalogRoot = NewProjectForm::defaultCatalogRoot();
        return form;
    }

    static QStringList entries(const QString &folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The control whose accessible name is `name`; null when the sheet has none.
    template<typename Widget>
    static Widget *control(const QWidget &view, const QString &name)
    {
        for (Widget *widget : view.findChildren<Widget *>()) {
            if (widget->accessibleName() == name)
                return widget;
        }
        return nullptr;
    }

    // A control's text while the sheet shows it; empty while hidden.
    template<typename Widget>
    static QString shown(const QWidget &view, const QString &name)
    {
        const Widget *widget = control<Widget>(view, name);
        return widget && widget->isVisibleTo(&view) ? widget->text() : QString();
    }

    // Types a name into the collection row that has just been added (its field is empty).
    static void nameNewCollection(const QWidget &view, const QString &name)
    {
        for (QLineEdit *field : view.findChildren<QLineEdit *>()) {
            if (field->accessibleName() == "Collection name" && field->text().isEmpty() && field->isVisibleTo(&view)) {
                QTest::keyClicks(field, name);
                return;
            }
        }
        ADD_FAILURE() << "no new collection to name";
    }

    QTemporaryDir m_folder;
    QString projects;
    QString backups;
    QStringList folderAnswers;
    QStringList asked;
    QList<Alert> alerts;
    int alertAnswer = 2;
    QList<Project> collectionsSent;
};
