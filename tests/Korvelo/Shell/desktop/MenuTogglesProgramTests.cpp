#include "tests/support/AccessibleProgramTest.h"

// The real program's menu items that turn a mode on and off, as a screen reader user
// meets them over AT-SPI.
namespace {

class MenuTogglesProgram : public AccessibleProgramTest
{
protected:
    // The shown item of `menu` named `name`, the menu opened from the menu bar first
    // where it is closed; none while it does not show.
    static std::optional<AtspiDriver::Accessible> shownItem(const QString &menu, const QString &name)
    {
        const auto named = [&]() -> std::optional<AtspiDriver::Accessible> {
            for (const AtspiDriver::Accessible &each : AtspiDriver::shown().value_or(QList<AtspiDriver::Accessible>()))
                if (each.name == name)
                    return each;
            return std::nullopt;
        };
        if (std::optional<AtspiDriver::Accessible> found = named())
            return found;
        AtspiDriver::press(QStringLiteral("menu item"), menu);
        return named();
    }
};

} // namespace

// View › Simple Menus reads as something that can be ticked whether it is ticked or not,
// and reads ticked exactly while the mode is on.
TEST_F(MenuTogglesProgram, SimpleMenusReadsAsACheckBoxOnAndOff)
{
    settings.setValue(QStringLiteral("showHomeAtLaunch"), false);
    settings.sync();
    ASSERT_TRUE(run.start(program));
    const QString view = QStringLiteral("View"), simpleMenus = QStringLiteral("Simple Menus");
    std::optional<AtspiDriver::Accessible> item;
    const bool states[] = {false, true, false};
    for (const bool &on : states) {
        EXPECT_TRUE(Wait::until([&] {
            item = shownItem(view, simpleMenus);
            return item && item->states.contains(QStringLiteral("checked")) == on;
        }, patience)) << (on ? "on" : "off") << "\n" << everythingShown();
        ASSERT_TRUE(item) << everythingShown();
        EXPECT_EQ(item->role.toStdString(), "check box") << (on ? "on" : "off");
        if (&on != std::end(states) - 1)
            ASSERT_TRUE(AtspiDriver::press(item->role, simpleMenus));
    }
    EXPECT_TRUE(ProgramRun::terminate(program));
}
