#include "Platform/Settings/Defaults.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Wait.h"
#include "tests/Korvelo/Shell/desktop/ApplicationIdOwned.h"

#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include <gtest/gtest.h>

// The real program's first launch on a laptop's 1366 x 768 screen with no window manager
// to shrink what is too large: Qt's offscreen platform stands in for that screen, and the
// frame the program saves at quit tells the size its main window had.
TEST(MainWindowFirstSize, OpensInsideALaptopScreenWithNoWindowManager)
{
    constexpr QSize laptop(1366, 768);
    ProgramRun run(QStringLiteral(KORVELO_BINARY));
    const QString screens = run.home() + QStringLiteral("/screens.json");
    QFile config(screens);
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    const QJsonObject screen{{"name", "Laptop"},  {"x", 0},          {"y", 0},
                             {"width", laptop.width()}, {"height", laptop.height()}, {"logicalDpi", 96},
                             {"logicalBaseDpi", 96},    {"dpr", 1}};
    config.write(QJsonDocument(QJsonObject{{"screens", QJsonArray{screen}}}).toJson());
    config.close();
    run.setVariable(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);

    QProcess program;
    ASSERT_TRUE(run.start(program));
    ASSERT_TRUE(Wait::until(applicationIdOwned, ProgramRun::startUp));
    ASSERT_TRUE(ProgramRun::terminate(program));

    const std::optional<QByteArray> frame = Defaults(run.settingsFile()).dataValue(QStringLiteral("KorveloMain"));
    ASSERT_TRUE(frame);
    // QWidget::saveGeometry's layout: a magic number, two version numbers, then the
    // frame and the window's own rectangle as QDataStream writes rectangles.
    QDataStream read(*frame);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frameRect;
    QRect inner;
    read >> magic >> major >> minor >> frameRect >> inner;
    ASSERT_EQ(read.status(), QDataStream::Ok);
    // The window's own size: the offscreen platform draws a pretend frame around it that
    // a screen with no window manager has not.
    EXPECT_LE(inner.width(), laptop.width());
    EXPECT_LE(inner.height(), laptop.height());
    EXPECT_GE(inner.width(), 1180) << "no narrower than the window's smallest size";
}
