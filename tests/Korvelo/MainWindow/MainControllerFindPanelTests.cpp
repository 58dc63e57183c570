/*
 * Asks FindCommands for its panels and checks which window answers. Each panel is looked up in
 * PanelWindows by its key, and its FindModel is found among the children of the panel's view,
 * which is where the query is read and set. A second request for the find panel has to reuse the
 * window and change just the places searched, while find and replace lives under a key of its own.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/FindCommands/FindCommands.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MetadataWindows/Find/FindModel.h"
#include "Platform/Settings/Defaults.h"

#include <gtest/gtest.h>

namespace {

FindModel *modelOf(HostedWindow *panel)
{
    return panel ? panel->view()->findChild<FindModel *>() : nullptr;
}

struct FindPanels : testing::Test
{
    MainController controller;
    ~FindPanels() override
    {
        // Anything stored under these two keys would outlast the controller and could reach the
        // next test.
        for (const char *frame : {"KVfind", "KVreplace"})
            Defaults::standard().remove(QString::fromLatin1(frame));
    }
};

TEST_F(FindPanels, AskingAgainForSomePlacesTicksExactlyThoseAndKeepsTheText)
{
    controller.findCommands().showFind(false, std::nullopt);
    HostedWindow *panel = controller.panelWindows().panels.value(QStringLiteral("find"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->windowTitle(), "Find");
    FindModel *model = modelOf(panel);
    ASSERT_TRUE(model);
    // The query is copied, changed and set back whole, so the other parts stay as the panel opened
    // with them.
    FindQuery query = model->query();
    query.text = QStringLiteral("beach");
    model->setQuery(query);

    controller.findCommands().showFind(false, QSet<QString>{QStringLiteral("Keywords")});
    EXPECT_EQ(controller.panelWindows().panels.value(QStringLiteral("find")), panel) << "one window";
    EXPECT_EQ(model->query().fields, QSet<QString>{QStringLiteral("Keywords")});
    EXPECT_EQ(model->query().text, "beach");
    EXPECT_TRUE(model->run) << "the panel's searches run on the shown sheet";
}

TEST_F(FindPanels, FindAndReplaceIsAPanelOfItsOwn)
{
    controller.findCommands().showFind(false, std::nullopt);
    controller.findCommands().showFind(true, std::nullopt);
    HostedWindow *replace = controller.panelWindows().panels.value(QStringLiteral("replace"));
    ASSERT_TRUE(replace);
    EXPECT_NE(replace, controller.panelWindows().panels.value(QStringLiteral("find")));
    EXPECT_EQ(replace->windowTitle(), "Find and Replace");
    ASSERT_TRUE(modelOf(replace));
    EXPECT_TRUE(modelOf(replace)->replaceMode());
}

} // namespace
