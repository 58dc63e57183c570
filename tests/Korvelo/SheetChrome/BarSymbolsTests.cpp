#include "Korvelo/SheetChrome/BarSymbols.h"

#include "Korvelo/Common/Appearance/DarkAppearance.h"
#include "Korvelo/SheetChrome/KeyButton.h"
#include "Korvelo/SheetChrome/SheetToolbar.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QToolButton>

#include <gtest/gtest.h>

#include <thread>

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

namespace {

// Whether `picture` has a pixel that is not fully transparent: a symbol, not an empty box.
bool drawsSomething(const QPixmap &picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
        }
    }
    return false;
}

} // namespace

// The Home tiles', the sheet toolbar's and the preview layouts' symbols all draw under Adwaita, whose newer
// releases keep most of them only in their "-symbolic" form.
TEST(BarSymbols, TheHomeTilesAndTheToolbarsDrawEverySymbol)
{
    // The test's own data folders hold no themes: the system's are searched as on a desktop.
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(paths + QStringList{QStringLiteral("/usr/share/icons")});
    DarkAppearance::apply(*qApp);
    for (const char *symbol : {"square.grid.3x3", "calendar.badge.plus", "heart", "externaldrive.badge.checkmark",
                               "clock.badge.checkmark", "sdcard", "video", "gearshape", "cursorarrow",
                               "magnifyingglass", "square.and.arrow.up", "slider.horizontal.3", "key.fill",
                               "key.slash", "rectangle", "rectangle.split.2x1", "rectangle.split.1x2"}) {
        const QPixmap picture = BarSymbols::tinted(QString::fromLatin1(symbol), QSizeF(28, 28), Qt::white, 1);
        EXPECT_TRUE(drawsSomething(picture)) << symbol;
    }
    QIcon::setThemeSearchPaths(paths);
}

// A launch draws the toolbar's symbols on another thread before the bar is made: the bar
// then shows them, sharing's and its keys'.
TEST(BarSymbols, TheToolbarShowsTheSymbolsALaunchDrewOnAnotherThread)
{
    const QStringList paths = QIcon::themeSearchPaths();
    QIcon::setThemeSearchPaths(paths + QStringList{QStringLiteral("/usr/share/icons")});
    DarkAppearance::apply(*qApp);
    std::thread(SheetToolbar::drawSymbols).join();

    const SheetToolbar toolbar;
    EXPECT_TRUE(drawsSomething(toolbar.share()->icon().pixmap(16, 16)));
    for (const KeyButton *key : {toolbar.showEdits(), toolbar.lockedOnly(), toolbar.unlockedOnly()})
        EXPECT_TRUE(drawsSomething(key->icon().pixmap(16, 16))) << qPrintable(key->accessibleName());
    QIcon::setThemeSearchPaths(paths);
}
