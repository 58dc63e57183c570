/*
 * Opens a panel through PanelWindows::showPanel and checks how long its window lives. The
 * fixture's show counts the views made and keeps the close function handed to the maker, so a test
 * can close the panel from inside. While the window is open a second call returns it; once closed,
 * its key is gone and a new view is made.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Platform/Settings/Defaults.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

struct PanelsFixture : testing::Test
{
    MainController controller;
    std::function<void()> closeAction;
    int viewsMade = 0;

    ~PanelsFixture() override { Defaults::standard().remove(QStringLiteral("KVcodes")); }

    HostedWindow *show()
    {
        return controller.panelWindows().showPanel(QStringLiteral("codes"), QStringLiteral("Code Replacements"), QSize(720, 360),
                                    [this](std::function<void()> close) {
                                        closeAction = std::move(close);
                                        ++viewsMade;
                                        return new QLabel(QStringLiteral("codes"));
                                    });
    }
};

TEST_F(PanelsFixture, AskingTwiceBringsTheSameWindowForward)
{
    HostedWindow *first = show();
    EXPECT_EQ(show(), first);
    EXPECT_EQ(viewsMade, 1);
    EXPECT_EQ(first->autosaveName(), "KVcodes");
    EXPECT_TRUE(first->isVisible());
}

TEST_F(PanelsFixture, AClosedPanelIsForgottenAndComesBackFreshWhereItWasLeft)
{
    QPointer<HostedWindow> first = show();
    first->setGeometry(60, 70, 500, 300);
    closeAction();
    EXPECT_FALSE(controller.panelWindows().panels.contains(QStringLiteral("codes")));
    // The window is deleted later rather than at once, and with no event loop running here the
    // deletion has to be sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    HostedWindow *second = show();
    EXPECT_EQ(viewsMade, 2);
    EXPECT_EQ(second->geometry(), QRect(60, 70, 500, 300));
}

} // namespace
