#include "Korvelo/Shell/Launch/LaunchWarmUp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <chrono>
#include <filesystem>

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

// The threads this process runs now.
int threadCount()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return int(std::distance(begin(tasks), end(tasks)));
}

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

// The threads stay, their work done, until let end (after the first frame): a thread's end
// has the allocator empty its memory pool, which flushes every processor's page tables in
// the middle of the launch.
TEST_F(LaunchWarmUpOnATheme, KeepsItsThreadsUntilLetEnd)
{
    const int before = threadCount();
    LaunchWarmUp warmUp;
    warmUp.startWithApplication();
    warmUp.finish({});
    // Long enough for a thread that was let end with its work to be gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(threadCount(), before + 2);

    warmUp.letThreadsEnd();
    const QDeadlineTimer deadline(5000);
    while (threadCount() > before && !deadline.hasExpired())
        std::this_thread::yield();
    EXPECT_EQ(threadCount(), before);
}
