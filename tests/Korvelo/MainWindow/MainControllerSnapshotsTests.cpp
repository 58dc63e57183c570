/*
 * Copies the metadata of one photo as a snapshot and pastes it onto others, then checks the
 * sidecars on disk and the banner. Unlike a full run through the tabs, the fixture hands the
 * controller a grid and a library directly; cells are then selected in the grid, and sheetOutput()
 * takes or pastes. The snapshot sits in InfoModel::clipboard(), which all tests share. Pasting
 * finishes later, so tests wait for the banner before reading sidecars.
 */
#include "Korvelo/MainWindow/MainController.h"

#include "Korvelo/ContactSheet/Grid/GridView.h"
#include "Korvelo/MainWindow/SheetDataSource.h"
#include "Korvelo/MainWindow/SheetOutput.h"
#include "Korvelo/MainWindow/WindowMessages.h"
#include "Korvelo/MetadataWindows/Info/InfoModel.h"
#include "KorveloCore/Metadata/IPTC.h"
#include "tests/Korvelo/ContactSheet/Library/LibraryFixture.h"
#include "tests/Korvelo/MetadataWindows/FieldIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Wait.h"

#include <QFile>

namespace {

const QString city = QStringLiteral("City");

class MainControllerSnapshots : public LibraryTest
{
protected:
    // The clipboard is static, so it is emptied before and after each test; a leftover snapshot
    // would break the test that pastes without one.
    void SetUp() override
    {
        LibraryTest::SetUp();
        InfoModel::clipboard().reset();
        controller.setGrid(&grid);
    }
    void TearDown() override
    {
        InfoModel::clipboard().reset();
        LibraryTest::TearDown();
    }

    // The library is set before the reload, so the grid builds its cells from the new sheet.
    void show(std::shared_ptr<Library> library)
    {
        controller.setLibrary(std::move(library));
        grid.reloadData();
    }

    // The IPTC values in the sidecar of the photo in cell `item`.
    IPTC::Values sidecarValues(int item) const
    {
        Library &library = *controller.library();
        // A cell number counts visible photos, so it goes through visible() to reach the index in
        // photos(). A sidecar that can't be opened gives empty values, and the comparison fails.
        QFile sidecar(library.photos().at(library.visible().at(item)).sidecar());
        if (!sidecar.open(QIODevice::ReadOnly))
            return {};
        return IPTC::read(QString::fromUtf8(sidecar.readAll()));
    }

    // Declared before the controller and so destroyed after it, as the controller is given a
    // pointer to it.
    GridView grid;
    MainController controller;
};

} // namespace

TEST_F(MainControllerSnapshots, OnePhotosCaptionGoesIntoThreeSidecarsAndTheBannerCountsThem)
{
    Fixtures::writeSidecar(folder(), "IMG_1.xmp", {.description = "First dance", .keywords = {"wedding", "dance"}});
    touch("IMG_1.NEF", "raw");
    for (const QString stem : {"IMG_2", "IMG_3", "IMG_4"}) {
        Fixtures::writeSidecar(folder(), stem + ".xmp", {.description = "Old"});
        touch(stem + ".NEF", "raw");
    }
    show(open());
    grid.setSelection({0});
    controller.sheetOutput().takeSnapshot();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Metadata snapshot taken from IMG_1.NEF");
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(true, false));

    grid.setSelection({1, 2, 3});
    controller.sheetOutput().pasteSnapshot();
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().text.contains("pasted"); }));
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), "Snapshot pasted onto 3 photos");
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(true, false));
    // The three targets held only "Old" as caption; each must end with the new caption and both
    // keywords, joined as "wedding, dance".
    for (int item : {1, 2, 3}) {
        EXPECT_EQ(sidecarValues(item).value(FieldIds::caption), "First dance") << item;
        EXPECT_EQ(sidecarValues(item).value(QStringLiteral("Keywords")), "wedding, dance") << item;
    }
    EXPECT_TRUE(InfoModel::clipboard().has_value()) << "pasting keeps the snapshot";
}

TEST_F(MainControllerSnapshots, FieldsTheSnapshotLacksStayOnThePhotosPastedOnto)
{
    Fixtures::writeSidecar(folder(), "IMG_1.xmp", {.description = "Toast"});
    touch("IMG_1.NEF", "raw");
    raw(QStringLiteral("IMG_2"));
    show(open());
    // Gives the target a city that the snapshot lacks; it must survive next to the pasted caption.
    controller.library()->writeMetadata({1}, [](int) { return IPTC::Changes{{city, IPTC::Value("Lyon")}}; });
    grid.setSelection({0});
    controller.sheetOutput().takeSnapshot();
    grid.setSelection({1});
    controller.sheetOutput().pasteSnapshot();
    ASSERT_TRUE(Wait::until([&] { return controller.windowMessages().banner().text.contains("pasted onto 1 photo"); }));
    // The text awaited above is also the start of "1 photos", so the plural is ruled out
    // separately.
    EXPECT_FALSE(controller.windowMessages().banner().text.contains("photos"));
    EXPECT_EQ(sidecarValues(1).value(FieldIds::caption), "Toast");
    EXPECT_EQ(sidecarValues(1).value(city), "Lyon");
}

// Three cases get the same message: no sheet at all, a sheet but no snapshot, and a snapshot
// without any values.
TEST_F(MainControllerSnapshots, PastingBeforeAnySnapshotAsksForOneInRed)
{
    raw(QStringLiteral("IMG_1"));
    const QString redText = QStringLiteral("Take a metadata snapshot first (Ctrl+Alt+C).");
    controller.sheetOutput().pasteSnapshot();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), redText) << "no sheet";
    show(open());
    grid.setSelection({0});
    controller.sheetOutput().pasteSnapshot();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), redText);
    EXPECT_EQ(controller.windowMessages().banner().color, WindowMessages::bannerColor(false, false));
    // The optional is filled here but holds no fields, which must count as having no snapshot.
    InfoModel::clipboard() = IPTC::Values{};
    controller.sheetOutput().pasteSnapshot();
    EXPECT_EQ(controller.windowMessages().banner().text.trimmed(), redText) << "an empty snapshot";
}
