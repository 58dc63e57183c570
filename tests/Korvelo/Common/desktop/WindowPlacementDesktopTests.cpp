// The program's windows opened on this X server's screen as a user meets them: inside the
// screen's available area, and the first time as large as their content.
#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/IngestWindow/IngestWindow.h"
#include "Korvelo/MainWindow/MainController.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Platform/Settings/Defaults.h"

#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString hostedKey = QStringLiteral("KVtestPlacement");

class WindowPlacementOnScreen : public testing::Test
{
protected:
    void TearDown() override
    {
        for (const QString &key : {PreviewWindow::frameKey, QStringLiteral("KorveloMain"), hostedKey, IngestWindow::frameKey})
            Defaults::standard().remove(key);
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // A frame saved on a larger screen: its corner 400 by 300 short of this one's, so
    // most of it lies past the right edge and the foot.
    static void saveFrameHangingOff(const QString &key, QSize size)
    {
        QWidget probe;
        probe.setGeometry(QRect(available().bottomRight() - QPoint(400, 300), size));
        Defaults::standard().setValue(key, probe.saveGeometry());
    }

    static void expectInside(QWidget &window, const char *name)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
        EXPECT_TRUE(available().contains(window.frameGeometry()))
            << name << ": " << window.frameGeometry().x() << ',' << window.frameGeometry().y() << ' '
            << window.frameGeometry().width() << 'x' << window.frameGeometry().height();
    }
};

} // namespace

TEST_F(WindowPlacementOnScreen, SavedFramesFromALargerScreenOpenInsideThisOne)
{
    saveFrameHangingOff(PreviewWindow::frameKey, QSize(1500, 940));
    saveFrameHangingOff(QStringLiteral("KorveloMain"), QSize(1400, 900));
    saveFrameHangingOff(hostedKey, QSize(700, 500));

    PreviewWindow preview;
    expectInside(preview, "preview");
    MainController main;
    expectInside(*main.window(), "main");
    HostedWindow hosted(QStringLiteral("Panel"), QSize(480, 260), hostedKey, new QLabel(QStringLiteral("content")));
    expectInside(hosted, "panel");
}

// The ingest window's first opening shows its buttons: its content needs no scrolling on
// a screen with room for it.
TEST_F(WindowPlacementOnScreen, TheIngestWindowFirstOpensTallEnoughForItsButtons)
{
    IngestWindow window{QStringList()};
    expectInside(window, "ingest");
    const QScrollArea *scroll = window.findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(scroll, nullptr);
    const int content = scroll->widget()->sizeHint().height();
    ASSERT_LE(content, available().height()) << "a screen with room for it";
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << content << " high in " << window.height();
}
