#include "tests/Korvelo/ProjectSheet/WeddingWindowFixture.h"

#include "tests/support/ImmutableFile.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// The folders of a season, each with one photo, in every place a shoot has them.
class WeddingEdit : public WeddingWindow
{
protected:
    void SetUp() override
    {
        WeddingWindow::SetUp();
        season.name = "Weddings 2027";
        season.folder = projects + "/Weddings 2027";
        season.backupPath = backups + "/Weddings 2027";
        season.dayFolders = true;
        season.rawsAndFinals = true;
        season.wedding = true;
        Project::Shoot shoot;
        shoot.id = QUuid::createUuid();
        shoot.date = QDate(2027, 6, 12).startOfDay();
        shoot.clients = "Anna & Ben";
        shoot.kind = "Wedding";
        shoot.days = 6; // longer than the picker offers
        season.shoots = QList<Project::Shoot>{shoot};
        season.fitSeason();
        ASSERT_TRUE(QDir().mkpath(season.folder));
        season.save();
        season.makeFolders();
        for (const QString &place : places())
            ASSERT_TRUE(QDir().mkpath(place + "/2027-06-12 Anna & Ben"));
    }

    QStringList places() const
    {
        return {season.folder + "/RAWS", season.folder + "/FINALS", *season.backupPath + "/RAWS"};
    }

    // The shoot folders in every place, place by place.
    QList<QStringList> shootFolders() const
    {
        QList<QStringList> all;
        for (const QString &place : places())
            all.append(entries(place));
        return all;
    }

    void renameTheCouple(WeddingProjectView &view, const QString &clients)
    {
        QLineEdit *field = control<QLineEdit>(view, "Clients");
        field->selectAll();
        QTest::keyClicks(field, clients);
    }

    Project season;
};

const QStringList before{"2027-06-12 Anna & Ben"};
const QStringList after{"2027-06-12 Anna & Bea"};

} // namespace

// New clients rename the shoot's folder wherever it is, and the record follows; the
// longer wedding keeps its days.
TEST_F(WeddingEdit, NewClientsRenameTheShootsFolders)
{
    auto view = window(season);
    EXPECT_EQ(control<QComboBox>(*view, "Days")->currentText(), "5 days");
    renameTheCouple(*view, "Anna & Bea");
    control<QPushButton>(*view, "Save")->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(shootFolders(), (QList<QStringList>{after, after, after}));
    const std::optional<Project> saved = Project::load(season.folder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->shoots->first().clients, "Anna & Bea");
    EXPECT_EQ(saved->shoots->first().days, 6);
    EXPECT_TRUE(alerts.isEmpty());
}

// A folder of the new name already there keeps the shoot under its old name, said in an
// alert after the window closed.
TEST_F(WeddingEdit, ATakenNameIsSaidAfterTheWindowCloses)
{
    ASSERT_TRUE(QDir().mkpath(season.folder + "/FINALS/2027-06-12 Anna & Bea"));
    auto view = window(season);
    renameTheCouple(*view, "Anna & Bea");
    control<QPushButton>(*view, "Save")->click();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.first().closedBefore, 1);
    EXPECT_EQ(alerts.first().alert.message, "Some shoot folders couldn't be renamed");
    EXPECT_EQ(alerts.first().alert.informative,
              "2027-06-12 Anna & Ben (a folder called 2027-06-12 Anna & Bea is already there)\n\n"
              "They keep their old names for now; their photos are where they were.");
    EXPECT_EQ(Project::load(season.folder)->shoots->first().clients, "Anna & Ben");
    EXPECT_EQ(entries(season.folder + "/RAWS"), before);
}

// A project file that can't be written is said in the window, which stays open, and every
// shoot folder goes back to the name the file still has.
TEST_F(WeddingEdit, AProjectFileThatCantBeWrittenPutsTheFoldersBack)
{
    const ImmutableFile locked(season.folder + '/' + Project::fileName);
    if (!locked.isSet())
        GTEST_SKIP() << "this file system keeps no immutable flag";
    auto view = window(season);
    renameTheCouple(*view, "Anna & Bea");
    control<QPushButton>(*view, "Save")->click();
    EXPECT_TRUE(shown<QLabel>(*view, "Error").startsWith("Couldn't save the project: "))
        << shown<QLabel>(*view, "Error").toStdString();
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(shootFolders(), (QList<QStringList>{before, before, before}));
}

// An ingested season keeps its name; its shoots still change, and a kind without days
// swaps the days picker for a blank of the same width.
TEST_F(WeddingEdit, AnIngestedSeasonKeepsItsNameButNotItsShoots)
{
    season.ingested = true;
    auto view = window(season);
    EXPECT_FALSE(control<QLineEdit>(*view, "Season")->isEnabled());
    QComboBox *kind = control<QComboBox>(*view, "Kind");
    kind->setCurrentText("Engagement");
    emit kind->activated(kind->currentIndex());
    auto *slot = control<QComboBox>(*view, "Days")->parentWidget();
    auto *stack = qobject_cast<QStackedWidget *>(slot);
    ASSERT_TRUE(stack);
    EXPECT_NE(stack->currentWidget(), control<QComboBox>(*view, "Days"));
    EXPECT_EQ(stack->width(), 100);
    control<QPushButton>(*view, "Save")->click();
    const Project::Shoot saved = Project::load(season.folder)->shoots->first();
    EXPECT_EQ(saved.kind, "Engagement");
    EXPECT_EQ(saved.days, std::nullopt);
    EXPECT_EQ(entries(season.folder + "/RAWS"), QStringList{"2027-06-12 Anna & Ben Engagement"});
}

// Every control of both windows, shoot rows included, is named for screen readers.
TEST_F(WeddingEdit, EveryControlIsNamed)
{
    for (const std::optional<Project> &editing : {std::optional<Project>(), std::optional(season)}) {
        auto view = window(editing);
        control<QPushButton>(*view, "Add Shoot")->click();
        for (QWidget *widget : view->findChildren<QWidget *>()) {
            // The editor inside a date or a choice is part of its named control.
            const bool inside = qobject_cast<QAbstractSpinBox *>(widget->parentWidget())
                || qobject_cast<QComboBox *>(widget->parentWidget());
            if (widget->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel *>(widget) || inside)
                continue;
            EXPECT_FALSE(widget->accessibleName().isEmpty()) << widget->metaObject()->className();
        }
    }
}
