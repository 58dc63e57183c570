#include "Korvelo/ProjectSheet/NewProjectForm.h"
#include "Korvelo/ProjectSheet/WeddingSeasonForm.h"
#include "Platform/Settings/Defaults.h"
#include "tests/Korvelo/ProjectSheet/ShootClients.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

Project::Shoot shoot(int month, int day, const QString &clients, const QString &kind = "Wedding",
                     std::optional<qint64> days = std::nullopt)
{
    return {QUuid::createUuid(), QDate(2027, month, day).startOfDay(), clients, kind, {}, days};
}

const QString list = QStringLiteral("KORVELO WEDDINGS 1\nName: Weddings 2027\n");

// What a reply adds to the shoots already listed, and what it leaves.
TEST(WeddingSeasonForm, ARepliesBookingsAddToTheListOnceEach)
{
    const struct
    {
        const char *name;
        QList<Project::Shoot> listed;
        bool editing;
        QString reply;
        QStringList clients;
        QString seasonName;
        QStringList checks;
        std::optional<qint64> lastDays;
    } cases[] = {
        {"the same clients on that day", {shoot(6, 12, "Anna & Ben")}, false, list + "2027-06-12 | anna & ben | Wedding | | 1",
         {"Anna & Ben"}, "Weddings 2027", {}, std::nullopt},
        {"the same clients another day", {shoot(6, 12, "Anna & Ben")}, false, list + "2027-06-13 | Anna & Ben | Wedding | | 2",
         {"Anna & Ben", "Anna & Ben"}, "Weddings 2027", {}, 2},
        {"days of 1 or 0 are none", {}, false, list + "2027-06-12 | A | Wedding | | 1\n2027-06-13 | B | Wedding | | 0",
         {"A", "B"}, "Weddings 2027", {}, std::nullopt},
        {"an edited season keeps its name", {shoot(7, 1, "Cara")}, true, list + "2027-06-12 | A | Other | |",
         {"A", "Cara"}, "Old", {}, std::nullopt},
        {"a name alone still replaces the checks", {}, false, "KORVELO WEDDINGS 1\nName: Summer\nCheck: the venue",
         {}, "Summer", {"the venue"}, std::nullopt},
    };
    for (const auto &replied : cases) {
        SCOPED_TRACE(replied.name);
        WeddingSeasonForm form;
        form.name = "Old";
        form.shoots = replied.listed;
        form.checks = {"earlier"};
        if (replied.editing)
            form.editing = Project{};
        form.read(replied.reply);
        EXPECT_EQ(form.problem, std::nullopt);
        EXPECT_EQ(clientsOf(form.shoots), replied.clients);
        EXPECT_EQ(form.name, replied.seasonName);
        EXPECT_EQ(form.checks, replied.checks);
        if (!form.shoots.isEmpty())
            EXPECT_EQ(form.shoots.last().days, replied.lastDays);
    }
}

TEST(WeddingSeasonForm, TextThatIsNoListChangesNothingButTheProblem)
{
    WeddingSeasonForm form;
    form.name = "Mine";
    form.shoots = {shoot(6, 12, "Anna & Ben")};
    for (const QString &text : {QString(), QStringLiteral("Dear Sam, thanks for booking")}) {
        form.read(text);
        EXPECT_EQ(form.problem, WeddingSeasonForm::unreadable);
        EXPECT_EQ(form.name, "Mine");
        EXPECT_EQ(form.shoots.size(), 1);
    }
    form.read(list);
    EXPECT_EQ(form.problem, std::nullopt) << "a list that parses clears it";
}

TEST(WeddingSeasonForm, TenThousandBookingsReadEachOnce)
{
    QString huge = list;
    for (int line = 0; line < 10000; ++line)
        huge += QStringLiteral("2027-06-12 | Couple %1 | Wedding | | 1\n2027-06-12 | COUPLE %1 | Wedding | | 99999999999999999999\n").arg(line);
    huge += "2027-02-30 | Nobody | Wedding | | 1\n";
    WeddingSeasonForm form;
    form.read(huge);
    EXPECT_EQ(form.shoots.size(), 10000);
}

// Tidied shoots, the shared-folder warning and the caption's sample follow the list.
TEST(WeddingSeasonForm, SharedFoldersAndTheSampleFollowTheTidiedShoots)
{
    const struct
    {
        const char *name;
        QList<Project::Shoot> shoots;
        std::optional<QString> sameNames;
        QString folder;
        QString set;
    } cases[] = {
        {"none", {}, std::nullopt, "2027-06-14 Sophie & James", "Sophie & James 14/06/27"},
        {"spaces around", {shoot(6, 12, "Anna"), shoot(6, 12, " Anna\t")},
         "These would share a folder: 2027-06-12 Anna. Give them different names.", "2027-06-12 Anna", "Anna 12/06/27"},
        {"an engagement before the wedding", {shoot(8, 1, "Eve"), shoot(5, 2, "Cara", "Engagement")}, std::nullopt,
         "2027-08-01 Eve", "Eve 01/08/27"},
        {"no wedding with clients", {shoot(5, 2, ""), shoot(5, 3, "Cara/Dev", "Other")}, std::nullopt,
         "2027-05-03 Cara-Dev Other", "Cara/Dev Other 03/05/27"},
        {"case counts", {shoot(6, 12, "anna"), shoot(6, 12, "Anna")}, std::nullopt, "2027-06-12 anna", "anna 12/06/27"},
    };
    for (const auto &listed : cases) {
        SCOPED_TRACE(listed.name);
        WeddingSeasonForm form;
        form.shoots = listed.shoots;
        EXPECT_EQ(form.sameNames(), listed.sameNames);
        EXPECT_EQ(form.example().folder, listed.folder);
        EXPECT_EQ(form.example().set, listed.set);
    }
    WeddingSeasonForm form;
    form.shoots = {shoot(6, 12, " Eve ", "Engagement", 3), shoot(6, 1, "Ann", "Wedding", 2)};
    const QList<Project::Shoot> tidy = form.cleaned();
    EXPECT_EQ(clientsOf(tidy), (QStringList{"Ann", "Eve"}));
    EXPECT_EQ(tidy.at(0).days, 2);
    EXPECT_EQ(tidy.at(1).days, std::nullopt) << "only a wedding keeps days";
}

// Add Shoot dates the new shoot on the latest shoot's day, or now; a new empty wedding on
// an empty wedding's day shares its folder until one changes.
TEST(WeddingSeasonForm, AddShootTakesTheLatestDate)
{
    const QDateTime now(QDate(2026, 11, 15), QTime(10, 0));
    WeddingSeasonForm form;
    form.addShoot(now);
    EXPECT_EQ(form.shoots.last().date, now);
    form.shoots = {shoot(8, 1, "Eve"), shoot(6, 1, "")};
    form.addShoot(now);
    EXPECT_EQ(form.shoots.last().date, QDate(2027, 8, 1).startOfDay());
    EXPECT_EQ(form.shoots.last().kind, "Wedding");
    EXPECT_EQ(form.sameNames(), std::nullopt);
    form.shoots.last().date = form.shoots.at(1).date;
    EXPECT_EQ(form.sameNames(), "These would share a folder: 2027-06-01 Clients. Give them different names.");
}

// Settings of the wrong type count as not set.
TEST(WeddingSeasonForm, SettingsOfTheWrongTypeCountAsUnset)
{
    QTemporaryDir folder;
    Defaults &settings = Defaults::standard();
    settings.setValue(NewProjectForm::rootKey, 5);
    settings.setValue(NewProjectForm::backupOnKey, "no");
    settings.setValue(NewProjectForm::backupRootKey, folder.path());
    const WeddingSeasonForm form = WeddingSeasonForm::fresh(QDateTime(QDate(2026, 9, 30), QTime(12, 0)));
    EXPECT_EQ(form.name, "Weddings 2026");
    EXPECT_EQ(form.root, std::nullopt);
    EXPECT_TRUE(form.backupOn);
    EXPECT_EQ(form.backupRoot, folder.path());
    for (const QString &key : {NewProjectForm::rootKey, NewProjectForm::backupOnKey, NewProjectForm::backupRootKey})
        settings.remove(key);
}

} // namespace
