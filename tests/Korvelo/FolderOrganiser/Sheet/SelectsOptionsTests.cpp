#include "Korvelo/FolderOrganiser/Sheet/SelectsOptions.h"

#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"
#include "tests/Korvelo/FolderOrganiser/Sheet/OrganiserSheetDriver.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Kind = FO::Step::Kind;

// Build My Own's Selects page on the event pathway: day, photographer, batch, camera.
class SelectsPage : public OrganiserSheetDriver
{
protected:
    void SetUp() override
    {
        OrganiserSheetDriver::SetUp();
        button("Build My Own")->click();
        button("An event")->click();
        while (o().currentKey() != "selects")
            button("Next")->click();
    }

    QString keyOf(Kind kind)
    {
        for (const FO::Step &step : o().setup().steps)
            if (step.kind == kind)
                return step.key();
        return "top";
    }
    // The names of the form's buttons of one kind, in order.
    template<typename Button>
    QStringList offered()
    {
        QStringList names;
        for (Button *each : control<SelectsOptions>("Selects options")->findChildren<Button *>())
            if (each->isVisibleTo(&sheet))
                names.append(each->accessibleName());
        return names;
    }
};

TEST_F(SelectsPage, placesSortLevelsAndNameReachThePlan)
{
    const QStringList places = {"In each day", "In each photographer", "In each batch", "In each camera",
                                "Once, at the top of the project"};
    ASSERT_TRUE(control<QCheckBox>("A Selects folder")->isChecked());
    EXPECT_EQ(offered<QRadioButton>(), places);
    EXPECT_TRUE(control<QRadioButton>("In each batch")->isChecked()) << "the guided event's place, carried over";

    const struct
    {
        const char *name;
        QString typed;
        QStringList clicks; // places and sort levels, in order
        QStringList sortOffered;
        QString selectsName;
        Kind at; // Kind::jpeg: the top
        QList<Kind> by;
    } cases[] = {
        {"ticks in nesting order", {}, {"Once, at the top of the project", "Camera", "Day"},
         {"Day", "Photographer", "Batch", "Camera"}, "Selects", Kind::jpeg, {Kind::day, Kind::camera}},
        {"levels below the day", {}, {"In each day", "Batch"}, {"Photographer", "Batch", "Camera"}, "Selects",
         Kind::day, {Kind::batch}},
        {"a level ticked under the top drops out at its own place", {},
         {"Once, at the top of the project", "Batch", "In each batch"}, {"Camera"}, "Selects", Kind::batch, {}},
        {"and comes back with the top", {}, {"Once, at the top of the project", "Batch", "In each batch",
                                             "Once, at the top of the project"},
         {"Day", "Photographer", "Batch", "Camera"}, "Selects", Kind::jpeg, {Kind::batch}},
        {"the last level sorts nothing", " My Picks ", {"In each camera"}, {}, "My Picks", Kind::camera, {}},
        {"a blank name", "   ", {}, {"Camera"}, "Selects", Kind::batch, {}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // Each case from the event answers afresh, picked on the first page.
        while (o().currentKey() != "start")
            button("Back")->click();
        button("Blank")->click();
        button("An event")->click();
        while (o().currentKey() != "selects")
            button("Next")->click();
        if (!each.typed.isEmpty()) {
            QLineEdit *name = control<QLineEdit>("Selects folder name");
            name->clear();
            QTest::keyClicks(name, each.typed);
            EXPECT_EQ(o().setup().words.value("selects"), each.typed);
        }
        for (const QString &click : each.clicks)
            control<QAbstractButton>(click)->click();
        EXPECT_EQ(offered<QCheckBox>(), each.sortOffered);
        EXPECT_EQ(bool(control<QLabel>("Leave them all off to have the picks straight inside.")),
                  !each.sortOffered.isEmpty());

        used.reset();
        button("Use These Folders")->click();
        ASSERT_TRUE(used);
        EXPECT_EQ(used->selectsName, each.selectsName);
        EXPECT_EQ(used->selectsAt, keyOf(each.at));
        QStringList by;
        for (Kind kind : each.by)
            by.append(keyOf(kind));
        EXPECT_EQ(used->selectsBy, by);
    }
}

TEST_F(SelectsPage, theOptionsShowOnlyWhileThereIsASelectsFolder)
{
    control<QCheckBox>("A Selects folder")->click();
    EXPECT_FALSE(o().setup().selects);
    EXPECT_FALSE(control<SelectsOptions>("Selects options"));
    control<QCheckBox>("A Selects folder")->click();
    control<QRadioButton>("Once, at the top of the project")->click();
    button("Use These Folders")->click();
    ASSERT_TRUE(used);
    EXPECT_EQ(used->selectsAt, "top");
}

// A screen reader checks a place without a click: the place is taken all the same.
TEST_F(SelectsPage, aPlaceCheckedByAScreenReaderIsTheSelectsPlace)
{
    const struct
    {
        QString place;
        Kind at; // Kind::jpeg: the top
    } cases[] = {{"In each day", Kind::day}, {"Once, at the top of the project", Kind::jpeg},
                 {"In each camera", Kind::camera}, {"In each batch", Kind::batch}};
    for (const auto &each : cases) {
        screenReaderToggles(control<QRadioButton>(each.place));
        EXPECT_EQ(o().setup().selectsPlace(), keyOf(each.at)) << each.place.toStdString();
        EXPECT_TRUE(control<QRadioButton>(each.place)->isChecked()) << each.place.toStdString();
    }
}

// Tweak Your Folders offers them for a pathway of its own only: guided answers keep the
// guided places.
TEST_F(OrganiserSheetDriver, tweakYourFoldersShowsTheSelectsOptionsOfACustomPathway)
{
    button("Guide Me")->click();
    while (button("Next"))
        button("Next")->click();
    button("Tweak These Folders\u2026")->click();
    EXPECT_FALSE(control<SelectsOptions>("Selects options"));
    change([](FO::Setup &answers) { answers = answers.toCustom(); });
    ASSERT_TRUE(control<SelectsOptions>("Selects options"));
    control<QRadioButton>("Once, at the top of the project")->click();
    control<QCheckBox>("Day")->click();
    button("Use These Folders")->click();
    ASSERT_TRUE(used);
    EXPECT_EQ(used->selectsAt, "top");
    ASSERT_EQ(used->selectsBy.size(), 1);
    EXPECT_TRUE(used->selectsBy.first().startsWith("step:"));
}

} // namespace
