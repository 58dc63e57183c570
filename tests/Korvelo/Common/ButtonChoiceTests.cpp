#include "Korvelo/Common/Controls/ButtonChoice.h"

#include "tests/support/ScreenReaderToggle.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Three checkable buttons of one kind in an exclusive group, the first checked.
struct Choices
{
    explicit Choices(const std::function<QAbstractButton *(QWidget *)> &make)
    {
        for (int id = 0; id < 3; ++id) {
            QAbstractButton *button = make(&window);
            button->setCheckable(true);
            group.addButton(button, id);
        }
        group.button(0)->setChecked(true);
        ButtonChoice::onChosen(&group, &window, [this](int id) { chosen.append(id); });
    }

    QWidget window;
    QButtonGroup group;
    QList<int> chosen;
};

} // namespace

// However a button becomes checked, the choice is heard once; a button already checked, or
// checked by the program with the group quiet, is no choice.
TEST(ButtonChoice, HearsEachChoiceOnceHoweverItIsMade)
{
    const struct
    {
        const char *kind;
        std::function<QAbstractButton *(QWidget *)> make;
    } kinds[] = {
        {"radio button", [](QWidget *parent) { return new QRadioButton(parent); }},
        {"push button", [](QWidget *parent) { return new QPushButton(parent); }},
        {"tool button", [](QWidget *parent) { return new QToolButton(parent); }},
    };
    for (const auto &each : kinds) {
        SCOPED_TRACE(each.kind);
        Choices choices(each.make);
        screenReaderToggles(choices.group.button(2));
        choices.group.button(1)->click();
        screenReaderToggles(choices.group.button(1));
        choices.group.button(1)->click();
        {
            const QSignalBlocker showingModel(&choices.group);
            choices.group.button(0)->setChecked(true);
        }
        EXPECT_EQ(choices.chosen, (QList<int>{2, 1}));
        EXPECT_EQ(choices.group.checkedId(), 0);
    }
}
