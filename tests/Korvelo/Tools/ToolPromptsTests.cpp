// The Tools menu's prompts as the user works them: what each hands its command, when its
// default button is off, and what Return and Cancel do. Each runs in a real sheet.
#include "Korvelo/Common/Windows/Sheet.h"
#include "Korvelo/SheetChrome/SegmentedControl.h"
#include "Korvelo/Tools/AdjustTimesView.h"
#include "Korvelo/Tools/GPSPromptView.h"
#include "Korvelo/Tools/NumberPromptView.h"
#include "Korvelo/Tools/RemapView.h"
#include "KorveloCore/Photos/ColorClasses.h"
#include "tests/support/Named.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A prompt in a sheet of its own window, with what its actions were called with.
class PromptTest : public testing::Test
{
public:
    // The view is made inside the sheet's callback and passed out through a local, so this relies
    // on Sheet::present calling make before it returns. The close given to make adds to closes
    // first and then closes the sheet, which lets a test tell a prompt that ended from one that
    // stayed open.
    template<typename View>
    View *present(const std::function<View *(Sheet::Close)> &make)
    {
        View *view = nullptr;
        sheet = Sheet::present(&window, QStringLiteral("Prompt"), QSize(560, 380), false, [&](Sheet::Close close) {
            view = make([this, close] {
                ++closes;
                close();
            });
            return view;
        });
        return view;
    }

    QPushButton *button(const QString &title) const
    {
        QPushButton *found = withText<QPushButton>(*sheet, title);
        // The failure names the title before null goes back, so the log tells which button was
        // missing even if the caller then stops on the null pointer.
        if (!found)
            ADD_FAILURE() << "no button " << title.toStdString();
        return found;
    }
    template<typename Control>
    Control *control(const QString &name) const
    {
        // Matches the accessible name exactly and takes the first control of that type that has
        // it.
        for (Control *found : sheet->findChildren<Control *>())
            if (found->accessibleName() == name)
                return found;
        ADD_FAILURE() << "no control " << name.toStdString();
        return nullptr;
    }
    // Presses the segment of the sheet's two-way choice.
    void chooseSegment(int index) const { sheet->findChild<SegmentedControl *>()->segment(index)->click(); }
    bool showsText(const QString &text) const
    {
        // isVisibleTo asks whether the label would show inside the sheet, so a label hidden by the
        // prompt does not count, whatever the state of the sheet's own window.
        for (QLabel *label : sheet->findChildren<QLabel *>())
            if (label->text() == text && label->isVisibleTo(sheet))
                return true;
        return false;
    }

    QWidget window;
    // Holds the sheet opened last; a second present in the same test replaces it.
    QPointer<QDialog> sheet;
    int closes = 0;
};

// The 420 milliseconds matter: picking this time again must give a shift of exactly 0, and an hour
// later exactly 3600, with no fraction left over.
const QDateTime startTime(QDate(2024, 6, 15), QTime(14, 30, 5, 420));

// Declared ahead because AdjustCase holds functions that take the fixture, while the fixture takes
// AdjustCase as its parameter.
class AdjustTimesPrompt;

struct AdjustCase
{
    const char *name;
    // Works the controls after the prompt is shown and before the shift is read.
    std::function<void(AdjustTimesPrompt &)> work;
    double shift; // 0: "Adjust" is off
};

// GoogleTest finds this by its argument type and prints the row's name instead of its raw bytes.
void PrintTo(const AdjustCase &row, std::ostream *out)
{
    *out << row.name;
}

class AdjustTimesPrompt : public PromptTest, public testing::WithParamInterface<AdjustCase>
{
public:
    // setValue holds a number to the spin box's range, which the case for the low ends relies on.
    void step(const char *name, int value) { control<QSpinBox>(QString::fromLatin1(name))->setValue(value); }
    void pick(const QDateTime &time) { sheet->findChild<QDateTimeEdit *>()->setDateTime(time); }
};

// Segment 0 is the steppers, segment 1 the first photo's new time. Only the side in force decides
// the shift, while the other keeps its values.
const AdjustCase adjustCases[] = {
    {"AsOpened", [](AdjustTimesPrompt &) {}, 0},
    {"ADayLessTwentyThreeHours", [](AdjustTimesPrompt &p) {
         // 86400 seconds less 23 × 3600 = 82800 leaves 3600.
         p.step("Days", 1);
         p.step("Hours", -23);
     }, 3600},
    {"EveryStepperAtItsLowEnd", [](AdjustTimesPrompt &p) {
         // Ten years are 3650 days, or 315360000 seconds. With 82800 for the hours, 3540 for the
         // minutes and 59 for the seconds, where -99 is held to -59, the sum is 315446399 below
         // zero.
         p.step("Days", -4000); // stops at ten years
         p.step("Hours", -23);
         p.step("Minutes", -59);
         p.step("Seconds", -99);
     }, -315446399},
    {"FirstPhotoAnHourLater", [](AdjustTimesPrompt &p) {
         p.chooseSegment(1);
         p.pick(startTime.addSecs(3600));
     }, 3600},
    {"FirstPhotoBackOnItsOwnTime", [](AdjustTimesPrompt &p) {
         // The shift is the picked time less the photo's own, not a running total, so picking the
         // own time again returns it to 0.
         p.chooseSegment(1);
         p.pick(startTime.addSecs(3600));
         p.pick(startTime);
     }, 0},
    {"StepsIdleWhileSettingTheFirstPhoto", [](AdjustTimesPrompt &p) {
         // The two days stay in the stepper but do not count, and the time field still shows the
         // photo's own time, so the shift is 0.
         p.step("Days", 2);
         p.chooseSegment(1);
     }, 0},
    {"StepsBackInForceAfterSwitchingBack", [](AdjustTimesPrompt &p) {
         // The steppers were not cleared by the detour: 2 × 86400 = 172800.
         p.step("Days", 2);
         p.chooseSegment(1);
         p.chooseSegment(0);
     }, 172800},
};

} // namespace

TEST_P(AdjustTimesPrompt, HandsBackOneShift)
{
    // An empty optional tells "never called" apart from a call with 0.
    std::optional<double> handed;
    AdjustTimesView::Edited start;
    start.first = startTime;
    AdjustTimesView *view = present<AdjustTimesView>([&](Sheet::Close close) {
        return new AdjustTimesView(start, 1, std::move(close), [&](double shift) { handed = shift; }, startTime);
    });
    EXPECT_TRUE(showsText(QStringLiteral("1 photos")));
    GetParam().work(*this);
    // Exact comparison works here because whole seconds of this size are exact in a double.
    EXPECT_EQ(view->shift(), GetParam().shift);
    EXPECT_EQ(button(QStringLiteral("Adjust"))->isEnabled(), GetParam().shift != 0);

    // Return goes to the sheet itself, not to a field, so what happens is the default button's
    // doing.
    QTest::keyClick(sheet, Qt::Key_Return);
    if (GetParam().shift == 0) {
        EXPECT_FALSE(handed) << "Return passes a disabled Adjust by";
        EXPECT_EQ(closes, 0);
    } else {
        // An empty optional is unequal to any number, so this also fails when the action was not
        // called.
        EXPECT_EQ(handed, GetParam().shift);
        EXPECT_EQ(closes, 1) << "the sheet ends before the work starts";
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique,
// which is why the case names are written as single words.
INSTANTIATE_TEST_SUITE_P(Cases, AdjustTimesPrompt, testing::ValuesIn(adjustCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

struct NumberCase
{
    const char *name;
    const char *title;
    double start;
    // No value leaves the field untouched, which differs from typing an empty text.
    std::optional<const char *> typed;
    double handed;
};

void PrintTo(const NumberCase &row, std::ostream *out)
{
    *out << row.name;
}

class NumberPrompt : public PromptTest, public testing::WithParamInterface<NumberCase>
{
};

// The number handed over is the last one that could be read. "abc" leaves the start value in
// force, and so does "inf", though many parsers take it for a number. A negative number passes
// unchanged.
const NumberCase numberCases[] = {
    {"ResolutionAtOnce", "Change Resolution", 300, std::nullopt, 300},
    {"ClockCorrectionAtOnce", "Camera clock correction", 0, std::nullopt, 0},
    {"TypedNumberWithoutReturn", "Change Resolution", 300, "72.5", 72.5},
    {"NegativeFromTheUser", "Camera clock correction", 0, "-60", -60},
    {"LettersKeepTheLastNumber", "Change Resolution", 300, "abc", 300},
    {"InfinityKeepsTheLastNumber", "Camera clock correction", 0, "inf", 0},
};

} // namespace

TEST_P(NumberPrompt, HandsBackTheNumberLastRead)
{
    std::optional<double> handed;
    present<NumberPromptView>([&](Sheet::Close close) {
        return new NumberPromptView(QString::fromLatin1(GetParam().title), QStringLiteral("Why"), QStringLiteral("units"),
                                    GetParam().start, std::move(close), [&](double value) { handed = value; });
    });
    // The prompt's title is also the accessible name of its field, so the same text finds it.
    QLineEdit *field = control<QLineEdit>(QString::fromLatin1(GetParam().title));
    if (GetParam().typed) {
        // Without this, typing 72.5 behind a shown 300 would make 30072.5.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(*GetParam().typed));
    }
    // Pressed straight after typing, with no Return in the field, so the typed text must already
    // count or be read by the click.
    button(QStringLiteral("OK"))->click();
    EXPECT_EQ(handed, GetParam().handed);
    EXPECT_EQ(closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberPrompt, testing::ValuesIn(numberCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

using Position = std::pair<std::optional<double>, std::optional<double>>;

struct GPSCase
{
    const char *name;
    const char *lat;
    const char *lon;
    // Two levels of "none": no Position means the action was not called, while a Position with
    // both numbers empty means it was called to remove the coordinates.
    std::optional<Position> handed; // none: "Set" is off
};

void PrintTo(const GPSCase &row, std::ostream *out)
{
    *out << row.name;
}

class GPSPrompt : public PromptTest, public testing::WithParamInterface<GPSCase>
{
};

// Text must be a plain decimal number as a whole: a comma, a blank at either end, a trailing
// letter or a hexadecimal prefix turns "Set" off. Exponents are read, so "1e1" is 10, but "1e400"
// is past the largest double, about 1.8e308. Degrees have no range check, so 95 and -200 go
// through.
const GPSCase gpsCases[] = {
    {"BothEmptyRemoves", "", "", Position{}},
    {"DecimalDegrees", "51.4545", "-2.5879", Position{51.4545, -2.5879}},
    {"ExponentAndPlusSign", "1e1", "+2", Position{10, 2}},
    {"NoRangeOnDegrees", "95", "-200", Position{95, -200}},
    {"DecimalComma", "51,4545", "-2.5879", std::nullopt},
    {"LeadingBlank", " 51.4545", "-2.5879", std::nullopt},
    {"TrailingBlank", "51.4545 ", "-2.5879", std::nullopt},
    {"LongitudeMissing", "51.4545", "", std::nullopt},
    {"Infinity", "inf", "0", std::nullopt},
    {"NotANumber", "0", "nan", std::nullopt},
    {"SignsDoubled", "+-1", "0", std::nullopt},
    {"Hexadecimal", "0x10", "0", std::nullopt},
    {"LettersAfter", "51.4545N", "0", std::nullopt},
    {"BeyondADouble", "1e400", "0", std::nullopt},
    {"OtherDigits", "٥١", "0", std::nullopt},
};

} // namespace

TEST_P(GPSPrompt, SetOnlyForTwoNumbersOrNone)
{
    std::optional<Position> handed;
    present<GPSPromptView>([&](Sheet::Close close) {
        return new GPSPromptView({}, {}, 3, std::move(close),
                                 [&](std::optional<double> lat, std::optional<double> lon) { handed = Position{lat, lon}; });
    });
    EXPECT_TRUE(showsText(QStringLiteral("3 photos")));
    // Typed as an input method commits text, which also brings digits no key of the tests'
    // keyboard has.
    for (const auto &[name, text] : {std::pair{"Latitude", GetParam().lat}, std::pair{"Longitude", GetParam().lon}}) {
        // The fields start empty, so committing an empty text leaves them empty, as the first case
        // needs.
        QInputMethodEvent typing;
        typing.setCommitString(QString::fromUtf8(text));
        // sendEvent delivers before it returns, so the button's state can be checked right after
        // the loop.
        QApplication::sendEvent(control<QLineEdit>(QString::fromLatin1(name)), &typing);
    }
    EXPECT_EQ(button(QStringLiteral("Set"))->isEnabled(), GetParam().handed.has_value());
    QTest::keyClick(sheet, Qt::Key_Return);
    // Covers both outcomes: with "Set" off, Return must leave handed empty.
    EXPECT_EQ(handed, GetParam().handed);
}

INSTANTIATE_TEST_SUITE_P(Cases, GPSPrompt, testing::ValuesIn(gpsCases),
                         [](const auto &info) { return std::string(info.param.name); });

namespace {

class RemapPrompt : public PromptTest
{
protected:
    // The colour classes are shared by the whole process, and one test below replaces them, so the
    // usual set is put back after each.
    void TearDown() override { ColorClasses::setCurrent(ColorClasses::pm6Qel()); }

    RemapView *open(bool toRating, QList<int> map)
    {
        return present<RemapView>([&](Sheet::Close close) {
            // Keeps the direction together with the list, since the same list means different
            // things each way: true is classes to stars, false is stars to classes.
            return new RemapView(toRating, map, std::move(close), [this](bool rating, const QList<int> &list) {
                handed = std::pair(rating, list);
            });
        });
    }
    // Each row as "source → choice shown".
    QStringList rows(const RemapView &view) const
    {
        QStringList shown;
        // The source's name is what remains of the menu's accessible name once "Target for " is
        // cut off.
        for (QComboBox *menu : view.choices())
            shown.append(menu->accessibleName().mid(QStringLiteral("Target for ").size()) + QStringLiteral(" → ")
                         + menu->currentText());
        return shown;
    }

    // Outlives a single sheet, so a test that opens two prompts can check at the end that neither
    // handed anything over.
    std::optional<std::pair<bool, QList<int>>> handed;
};

} // namespace

TEST_F(RemapPrompt, OpensOnClassesToStarsAndKeepsOneListForBothWays)
{
    RemapView *view = open(true, RemapView::startingMap());
    EXPECT_TRUE(sheet->findChild<SegmentedControl *>()->segment(0)->isChecked());
    EXPECT_EQ(rows(*view), QStringList({"Red → 1 ★", "Yellow → 2 ★", "Green → 3 ★", "Blue → 4 ★", "Purple → 5 ★",
                                        "Cyan → leave", "Brown → leave", "Trash → leave"}));

    chooseSegment(1);
    // Both ways read one list, {1, 2, 3, 4, 5, 0, 0, 0}, in which 0 shows as "leave". Turned
    // round, only the first five entries have a star count, hence five rows instead of eight.
    EXPECT_EQ(rows(*view), QStringList({"1 star → Red", "2 stars → Yellow", "3 stars → Green", "4 stars → Blue",
                                        "5 stars → Purple"}));
    button(QStringLiteral("Remap"))->click();
    EXPECT_EQ(handed, std::pair(false, RemapView::startingMap()));
}

TEST_F(RemapPrompt, AChoiceTheOtherWayDoesNotOfferShowsNoneAndPassesUnchanged)
{
    RemapView *view = open(false, RemapView::startingMap());
    // Rows count from 0, so index 2 is three stars.
    QComboBox *threeStars = view->choices().at(2);
    // Emitted by hand because Qt sends activated only for a user's choice, not for
    // setCurrentIndex. An item's data is its class number, so findData(7) finds the row to report.
    emit threeStars->activated(threeStars->findData(7));
    chooseSegment(0);
    // The entry is still 7, but this way the menu offers star counts up to 5, so nothing is
    // selected.
    EXPECT_EQ(view->choices().at(2)->currentIndex(), -1) << "no star count is class 7";
    button(QStringLiteral("Remap"))->click();
    // Only the third entry differs from the starting list: the 7 is handed over although its menu
    // shows nothing.
    EXPECT_EQ(handed, std::pair(true, QList<int>({1, 2, 7, 4, 5, 0, 0, 0})));
}

TEST_F(RemapPrompt, AnEmptyClassNameShowsEmpty)
{
    // Set before the prompt opens, so that its menus are filled with these names. The third is
    // empty.
    ColorClasses::setCurrent(ColorClasses({"Red", "Yellow", "", "Blue", "Purple", "Cyan", "Brown", "Trash"}, true));
    RemapView *view = open(false, RemapView::startingMap());
    // The arrow with nothing after it shows that the empty name stays empty and no default such as
    // Green steps in; the other way the blank is in front.
    EXPECT_EQ(rows(*view).at(2), QStringLiteral("3 stars → "));
    chooseSegment(0);
    EXPECT_EQ(rows(*view).at(2), QStringLiteral(" → 3 ★"));
}

TEST_F(RemapPrompt, CancelAndEscapeRunNothing)
{
    open(true, RemapView::startingMap());
    button(QStringLiteral("Cancel"))->click();
    // The second prompt takes the place of the first in sheet, so Escape goes to the new one.
    open(true, RemapView::startingMap());
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(handed);
}
