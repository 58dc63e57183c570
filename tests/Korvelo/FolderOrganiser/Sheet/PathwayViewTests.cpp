#include "Korvelo/FolderOrganiser/Sheet/BuildView.h"

#include "Korvelo/FolderOrganiser/Sheet/StepRow.h"
#include "tests/Korvelo/FolderOrganiser/Sheet/OrganiserSheetDriver.h"
#include "tests/support/ScreenReaderToggle.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using Kind = FO::Step::Kind;

// The sheet on Build My Own's pathway page, entered from the start screen on a blank
// pathway.
class BuildMyOwnPathway : public OrganiserSheetDriver
{
protected:
    void SetUp() override
    {
        OrganiserSheetDriver::SetUp();
        button("Build My Own")->click();
        while (control<QLabel>("Page title")->text() != BuildView::title("path"))
            button("Next")->click();
    }

    QPushButton *addStep(Kind kind) { return button(FO::Step::title().value(kind)); }
    StepRow *row(Kind kind) { return control<StepRow>(FO::Step::title().value(kind)); }
    QList<Kind> kinds()
    {
        QList<Kind> order;
        for (const FO::Step &step : o().setup().steps)
            order.append(step.kind);
        return order;
    }
    // Where the first tree row whose name starts with `start` stands, top to bottom.
    int treeLine(const QString &start)
    {
        int line = 0;
        for (QTreeWidgetItemIterator it(control<QTreeWidget>("Main drive folders")); *it; ++it, ++line)
            if ((*it)->text(0).startsWith(start))
                return line;
        return -1;
    }
};

TEST_F(BuildMyOwnPathway, stepsAddedAndMovedRedrawTheTreeInTheirOrder)
{
    ASSERT_TRUE(kinds().isEmpty());
    EXPECT_EQ(control<QLabel>("Pathway end")->text(), "Off the card");
    EXPECT_EQ(controls<QLabel>("Pathway end").last()->text(), "Straight into the project");

    for (Kind kind : {Kind::day, Kind::rated, Kind::camera})
        addStep(kind)->click();
    control<QCheckBox>("A folder per star inside", row(Kind::rated))->click();
    EXPECT_FALSE(control<QToolButton>("Move down", row(Kind::camera))->isEnabled());
    EXPECT_FALSE(control<QToolButton>("Move up", row(Kind::day))->isEnabled());
    control<QToolButton>("Move up", row(Kind::camera))->click();

    EXPECT_EQ(kinds(), (QList<Kind>{Kind::day, Kind::camera, Kind::rated}));
    EXPECT_TRUE(o().setup().steps.at(2).perStar);
    for (Kind kind : {Kind::day, Kind::rated, Kind::camera})
        EXPECT_FALSE(addStep(kind)) << int(kind);
    EXPECT_TRUE(addStep(Kind::date) && addStep(Kind::jpeg));
    EXPECT_EQ(controls<QLabel>("Pathway end").last()->text(), "Your photos land here");
    const int day = treeLine("Day 1"), camera = treeLine("Camera A"), rated = treeLine("Rated in camera");
    EXPECT_TRUE(day >= 0 && day < camera && camera < rated) << day << " " << camera << " " << rated;

    button("Use These Folders")->click();
    ASSERT_TRUE(used);
    QList<Kind> planned;
    for (const FolderPlan::Step &step : used->steps)
        planned.append(step.kind);
    EXPECT_EQ(planned, kinds());
    EXPECT_TRUE(used->steps.at(2).perStar);

    control<QToolButton>("Take this step out", row(Kind::camera))->click();
    EXPECT_EQ(kinds(), (QList<Kind>{Kind::day, Kind::rated}));
    EXPECT_FALSE(row(Kind::camera));
    EXPECT_TRUE(addStep(Kind::camera));
}

TEST_F(BuildMyOwnPathway, aDateStepKeepsTheFormChosenAndARowWithoutItsStepDrawsNothing)
{
    addStep(Kind::date)->click();
    EXPECT_FALSE(control<QCheckBox>("A folder per star inside"));
    control<QRadioButton>("A folder per month: 2027-06", row(Kind::date))->click();
    EXPECT_EQ(o().setup().steps.at(0).dateStyle, 3);
    EXPECT_TRUE(control<QRadioButton>("A folder per month: 2027-06", row(Kind::date))->isChecked());

    const StepRow orphan(o(), QUuid::createUuid());
    EXPECT_TRUE(orphan.children().isEmpty());
}

// A screen reader checks a date form without a click: the step takes it all the same.
TEST_F(BuildMyOwnPathway, aDateFormCheckedByAScreenReaderIsTheStepsForm)
{
    addStep(Kind::date)->click();
    for (int style : {3, 0, 4}) {
        const QString form = StepRow::dateForms().at(style);
        screenReaderToggles(control<QRadioButton>(form, row(Kind::date)));
        EXPECT_EQ(o().setup().steps.at(0).dateStyle, style) << form.toStdString();
    }
}

} // namespace
