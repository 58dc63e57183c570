#include "Korvelo/SheetChrome/BarSymbols.h"

#include "Korvelo/Common/DarkAppearance.h"

#include <QApplication>
#include <QIcon>

#include <gtest/gtest.h>

// A bare X session names only "hicolor", which has no action icons: the program's
// appearance picks the installed Adwaita theme, so the bars get their symbols.
TEST(BarSymbols, AWindowManagerWithoutAnIconThemeStillGetsTheBarsTheirSymbols)
{
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(paths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    ASSERT_TRUE(BarSymbols::icon(QStringLiteral("magnifyingglass")).isNull());

    DarkAppearance::apply(*qApp);
    EXPECT_EQ(QIcon::themeName(), QStringLiteral("Adwaita"));
    EXPECT_FALSE(BarSymbols::tinted(QStringLiteral("magnifyingglass"), QSizeF(16, 16), Qt::white, 2).isNull());
    QIcon::setThemeSearchPaths(paths);
}
