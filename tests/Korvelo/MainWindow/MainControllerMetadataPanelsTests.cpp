#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/Common/HostedWindow.h"
#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/MetadataWindows/CredentialsModel.h"
#include "Korvelo/MetadataWindows/InfoModel.h"
#include "Korvelo/MetadataWindows/TemplateWindows.h"
#include "Platform/Defaults.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

namespace {

const QString caption = QStringLiteral("Description/Caption");

// The Info, template and Content Credentials windows opened from a sheet of three photos.
class MainControllerMetadataPanels : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        controller.setGrid(&grid);
        Fixtures::writeSidecar(folder(), "IMG_2.xmp", {.description = "First dance"});
        for (const QString stem : {"IMG_1", "IMG_2", "IMG_3"})
            touch(stem + ".NEF", "raw");
        controller.setLibrary(open());
        grid.reloadData();
    }
    void TearDown() override
    {
        for (HostedWindow *window : controller.panels)
            window->close();
        for (const QString key : {"KVInfo", "KVTemplate", "KVcredentials"})
            Defaults::standard().remove(key);
        LibraryTest::TearDown();
    }

    QString url(int photo) const { return controller.library()->photos().at(photo).url(); }

    GridView grid;
    MainController controller;
};

TEST_F(MainControllerMetadataPanels, InfoStepsThroughTheSheetFromTheSelectedPhotoAndWritesOnlyWhatChanged)
{
    grid.setSelection({1});
    controller.showInfo();
    HostedWindow *window = controller.infoWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Metadata (IPTC) Info");
    EXPECT_EQ(window->autosaveName(), "KVInfo");
    EXPECT_EQ(window->view()->size(), QSize(1080, 720));
    EXPECT_TRUE(window->isVisible());
    auto *model = window->findChild<InfoModel *>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->items().size(), 3) << "one photo targeted: the window steps through the sheet";
    EXPECT_EQ(model->shown().index, controller.library()->visible().at(1));
    EXPECT_EQ(model->values().value(caption), "First dance");

    const int photo = model->shown().index;
    const qint64 colorClass = controller.library()->photos().at(photo).colorClass();
    model->setValue(caption, QStringLiteral("Toast"));
    model->setCull({.rating = 4, .colorClass = std::nullopt, .tagged = std::nullopt});
    model->go(1, true);
    EXPECT_EQ(controller.library()->readMetadata(photo).value(caption), "Toast");
    EXPECT_EQ(controller.library()->photos().at(photo).rating(), 4);
    EXPECT_EQ(controller.library()->photos().at(photo).colorClass(), colorClass) << "left alone";
    EXPECT_EQ(grid.selectedItems(), QList<int>{2}) << "the sheet follows the photo shown";

    controller.showInfo();
    EXPECT_NE(controller.infoWindow(), window) << "each opening replaces the window";
    EXPECT_EQ(controller.infoWindow()->findChild<InfoModel *>()->items().size(), 3);
    controller.infoWindow()->close();
}

TEST_F(MainControllerMetadataPanels, TheTemplateWindowIsMadeOnceAndReadsTheFirstSelectedPhoto)
{
    controller.showTemplate();
    HostedWindow *window = controller.templateWindows().globalWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Metadata (IPTC) Template");
    EXPECT_EQ(window->autosaveName(), "KVTemplate");
    EXPECT_TRUE(window->isVisible());
    window->close();
    controller.showTemplate();
    EXPECT_EQ(controller.templateWindows().globalWindow(), window) << "closing only hides it";
    EXPECT_TRUE(window->isVisible());

    EXPECT_EQ(controller.templateWindows().selectedPhotoValues(), std::nullopt);
    grid.setSelection({1, 2});
    EXPECT_EQ(controller.templateWindows().selectedPhotoValues()->value(caption), "First dance");
    window->close();
}

TEST_F(MainControllerMetadataPanels, CredentialsLoadTheFirstOperationPhotoIntoTheOnePanel)
{
    controller.showCredentials();
    EXPECT_FALSE(controller.panels.contains(QStringLiteral("credentials"))) << "nothing selected: a beep only";

    grid.setSelection({0});
    controller.showCredentials();
    HostedWindow *window = controller.panels.value(QStringLiteral("credentials"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Content Credentials");
    EXPECT_EQ(window->view()->size(), QSize(520, 440));
    EXPECT_EQ(controller.credentialsModel()->path(), url(controller.library()->visible().at(0)));

    grid.setSelection({2});
    controller.showCredentials();
    EXPECT_EQ(controller.panels.value(QStringLiteral("credentials")), window);
    EXPECT_EQ(controller.credentialsModel()->path(), url(controller.library()->visible().at(2)));

    ASSERT_TRUE(Wait::until([&] { return controller.credentialsModel()->report().has_value(); }));
    controller.showCredentials();
    EXPECT_FALSE(controller.credentialsModel()->report()) << "asked again, the same photo is checked again";
}

} // namespace
