#include "Korvelo/Shell/LaunchWarmUp.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A theme named `name` in `root`, inheriting `parent` (if any), with one 16-pixel icon.
void writeTheme(const QDir &root, const QString &name, const QString &parent, const QString &icon)
{
    const QDir theme(root.filePath(name));
    ASSERT_TRUE(theme.mkpath(QStringLiteral("16x16/actions")));
    QFile index(theme.filePath(QStringLiteral("index.theme")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    QByteArray text = "[Icon Theme]\nName=" + name.toUtf8() + "\nDirectories=16x16/actions\n";
    if (!parent.isEmpty())
        text += "Inherits=" + parent.toUtf8() + "\n";
    text += "\n[16x16/actions]\nSize=16\nType=Fixed\n";
    ASSERT_EQ(index.write(text), text.size());
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(theme.filePath(QStringLiteral("16x16/actions/%1.png").arg(icon))));
}

class LaunchWarmUpOnATheme : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(themes.isValid());
        writeTheme(QDir(themes.path()), QStringLiteral("WarmParent"), {}, QStringLiteral("warm-inherited"));
        writeTheme(QDir(themes.path()), QStringLiteral("WarmChild"), QStringLiteral("WarmParent"), QStringLiteral("warm-own"));
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("WarmChild"));
    }

    void TearDown() override
    {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    }

    QTemporaryDir themes;
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
};

} // namespace

// The warm-up reads the themes ahead of the window and leaves every icon to be found as
// before: the theme's own, its parent's, and none for a name no theme holds.
TEST_F(LaunchWarmUpOnATheme, LeavesEveryIconToBeFoundAsWithoutIt)
{
    LaunchWarmUp warmUp;
    warmUp.startWithApplication();
    warmUp.finish({});

    EXPECT_FALSE(QFontDatabase::families().isEmpty());
    EXPECT_EQ(QIcon::fromTheme(QStringLiteral("warm-own")).availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_EQ(QIcon::fromTheme(QStringLiteral("warm-inherited")).availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_TRUE(QIcon::fromTheme(QStringLiteral("warm-nowhere")).availableSizes().isEmpty());
}

// The symbols are drawn on the thread that read the theme, with the theme's icons at hand,
// and before finish() returns: until then the main thread looks up no icon of its own.
TEST_F(LaunchWarmUpOnATheme, DrawsTheSymbolsOnTheThemesThreadBeforeItFinishes)
{
    std::thread::id drawnOn;
    QImage drawn;
    LaunchWarmUp warmUp;
    warmUp.startWithApplication([&] {
        drawnOn = std::this_thread::get_id();
        drawn = QIcon::fromTheme(QStringLiteral("warm-inherited")).pixmap(16).toImage();
    });
    warmUp.finish({});

    EXPECT_NE(drawnOn, std::thread::id());
    EXPECT_NE(drawnOn, std::this_thread::get_id());
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn.pixelColor(8, 8), QColor(Qt::red));
}
