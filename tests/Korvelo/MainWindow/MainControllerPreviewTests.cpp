/*
 * Tests the preview window over a sheet of JPEGs: moving through photos, the pictures kept ready,
 * zoom, the texts around the photo, and the commands of its toolbar and stack panel. showSheet
 * takes the stack sizes, one for each position, so {1, 1, 3} makes three positions out of five
 * photos, and positions must be kept apart from photo indexes. showLoupe then opens a position,
 * and calls on PreviewWiring move on from there. Pictures load in the background, so tests that
 * need zoom or scale wait for the full one.
 */
#include "tests/Korvelo/MainWindow/LoupeToolsFixture.h"

#include "Korvelo/Common/Windows/HostedWindow.h"
#include "Korvelo/ContactSheet/Library/Library.h"
#include "Korvelo/ContactSheet/Pictures/ImagePipeline.h"
#include "Korvelo/ExportWindow/CopyModel.h"
#include "Korvelo/ExportWindow/CopyView.h"
#include "Korvelo/Loupe/LoupeView.h"
#include "Korvelo/MainWindow/LoupeTools.h"
#include "Korvelo/MainWindow/MetadataPanels.h"
#include "Korvelo/MainWindow/PanelWindows.h"
#include "Korvelo/MainWindow/PreviewWiring.h"
#include "Korvelo/PreviewWindow/PreviewSidePanel.h"
#include "Korvelo/PreviewWindow/PreviewStrip.h"
#include "Korvelo/PreviewWindow/PreviewToolbar.h"
#include "Korvelo/PreviewWindow/PreviewWindow.h"
#include "Korvelo/SettingsWindow/PreferencesView.h"
#include "Korvelo/SheetChrome/StackPanel.h"
#include "Platform/Settings/Defaults.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>

namespace {

// Defaults that could change what these tests see. They are removed before each test, so that it
// starts without wrapping and with the standard info text, and again after it.
const QStringList previewKeys = {"wrapAround", "infoText", "zoomAmount", "prefsPane"};

class MainControllerPreview : public LoupeToolsTest
{
protected:
    void SetUp() override
    {
        LoupeToolsTest::SetUp();
        for (const QString &key : previewKeys)
            Defaults::standard().remove(key);
        controller.setQuiet(true);
    }
    void TearDown() override
    {
        for (const QString &key : previewKeys)
            Defaults::standard().remove(key);
        LoupeToolsTest::TearDown();
    }

    // Photo `index` with a camera's exposure facts and an XMP rating.
    void writeExposed(int index, int rating)
    {
        // The rating goes in as XMP when the JPEG is written, then exiftool adds the camera fields
        // to the same file. Call this before showSheet, so that the sheet reads the finished file.
        // The spaces after the model name must not show: the texts expected later end at R5.
        Fixtures::JpegFields fields;
        Fixtures::XmpFields xmp;
        xmp.rating = rating;
        fields.xmp = Fixtures::xmpPacket(xmp);
        const QString path = Fixtures::writeJpeg(folder(), QStringLiteral("IMG_%1.JPG").arg(index, 3, 10, QLatin1Char('0')), fields);
        ASSERT_TRUE(ImageFiles::exiftoolWrite({"-ExposureTime=1/250", "-FNumber=2.8", "-ISO=800", "-FocalLength=35",
                                               "-Model=Canon EOS R5   "},
                                              path));
    }

    LoupeView *pane() { return controller.preview()->pane(); }
    QString shownFile() { return controller.library()->photos().at(*controller.place().currentPhoto()).url(); }
    QList<QString> urls(const QList<int> &photos)
    {
        QList<QString> result;
        for (const int photo : photos)
            result.append(url(photo));
        return result;
    }
};

} // namespace

TEST_F(MainControllerPreview, ShowingOutsideTheSheetDoesNothing)
{
    showSheet({1, 1});
    for (const int position : {-1, 2}) {
        controller.previewWiring().showLoupe(position);
        EXPECT_EQ(controller.place().mode(), MainController::Mode::grid) << position;
    }
}

TEST_F(MainControllerPreview, StepsFollowTheStripAndWrapOnlyWhenAsked)
{
    showSheet({1, 1, 1, 1});
    controller.previewWiring().showLoupe(3);
    EXPECT_EQ(controller.previewWiring().stripPositions(), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(controller.preview()->strip()->current(), 3);

    // Position 3 is the last, so without wrapAround the step stays put; with it the same step goes
    // to 0, and a step back returns to 3.
    controller.previewWiring().stepInPreview(1);
    EXPECT_EQ(shownFile(), url(3)) << "past the end without wrapping";
    Defaults::standard().setValue("wrapAround", true);
    controller.previewWiring().stepInPreview(1);
    EXPECT_EQ(shownFile(), url(0));
    EXPECT_EQ(controller.grid()->selectedItems(), QList<int>{0}) << "the grid follows";
    EXPECT_EQ(controller.preview()->strip()->current(), 0);
    controller.previewWiring().stepInPreview(-1);
    EXPECT_EQ(shownFile(), url(3));

    // A strip of the selection skips the positions between; with nothing selected it lists all.
    grid.setSelection({0, 2});
    controller.preview()->strip()->onSelectedOnly(true);
    EXPECT_EQ(controller.previewWiring().stripPositions(), (QList<int>{0, 2}));
    // Strip rows now stand for positions 0 and 2, so one step from row 0 lands on photo 2 and
    // passes photo 1 by.
    controller.previewWiring().jumpToStripRow(0);
    controller.previewWiring().stepInPreview(1);
    EXPECT_EQ(shownFile(), url(2));
    grid.setSelection({});
    controller.preview()->strip()->onSelectedOnly(true);
    EXPECT_EQ(controller.previewWiring().stripPositions().size(), 4);
}

TEST_F(MainControllerPreview, TheRingKeepsNeighboursNearestFirstAndEachFileOnce)
{
    // Positions 0, 1, 2 (a stack of photos 2, 3, 4), 3, 4, 5 (photos 5, 6, 7).
    showSheet({1, 1, 3, 1, 1, 1});
    controller.previewWiring().showLoupe(2);
    // The shown photo comes first, then the positions around it by distance, the next before the
    // previous. From position 2 that is photo 2, then 5 and 1 at distance one, 6 and 0 at two, 7
    // at three, and last photo 3, the next member of the stack.
    EXPECT_EQ(controller.previewWiring().ring(), urls({2, 5, 1, 6, 0, 7, 3}));
    // Photo 4 is now on show, so the other members 2 and 3 move ahead of the neighbours, which
    // keep their order 5, 1, 6, 0, 7.
    controller.previewWiring().selectInStack(2);
    EXPECT_EQ(controller.previewWiring().ring(), urls({4, 2, 3, 5, 1, 6, 0, 7})) << "cycling reads the stack ahead first";
    // From position 0 there are neighbours on one side only, in order of distance. Position 2
    // counts as photo 2 again, though photo 4 was the one chosen there.
    controller.previewWiring().jumpInPreview(0);
    EXPECT_EQ(controller.previewWiring().ring(), urls({0, 1, 2, 5, 6, 7})) << "a single photo adds no members";
}

TEST_F(MainControllerPreview, BackToTheGridReleasesThePicturesAndSelectsThePosition)
{
    showSheet({1, 1, 1});
    controller.previewWiring().showLoupe(1);
    // Waits for the full picture, so that there is something to zoom and, later, something to
    // release.
    ASSERT_TRUE(Wait::until([&] { return pane()->shown() == LoupeView::Shown::full; }));
    controller.loupeTools().zoomIn({0.5, 0.5}, std::nullopt);
    ASSERT_TRUE(pane()->zoomed());

    controller.showGrid();
    EXPECT_EQ(controller.place().mode(), MainController::Mode::grid);
    EXPECT_FALSE(pane()->zoomed());
    EXPECT_EQ(grid.selectedItems(), QList<int>{1});
    for (int photo = 0; photo < 3; ++photo)
        EXPECT_TRUE(controller.pipeline()->loupeImage(url(photo)).isNull()) << photo;
    controller.loupeTools().zoomIn({0.5, 0.5}, std::nullopt);
    EXPECT_FALSE(pane()->zoomed()) << "no zoom outside the loupe";
}

TEST_F(MainControllerPreview, TheChromeNamesThePhotoItsSizeZoomAndPlaceAndItsFacts)
{
    writeExposed(0, 3);
    // A rating of -1 is how XMP marks a rejected photo; the last step expects the word Rejected
    // for it.
    writeExposed(1, -1);
    showSheet({1, 1, 1});
    controller.previewWiring().showLoupe(0);
    ASSERT_TRUE(Wait::until([&] { return pane()->shown() == LoupeView::Shown::full; }));

    // Whole kilobytes, rounded down: 10,239 bytes count as 9.
    const qint64 kilobytes = QFileInfo(url(0)).size() / 1024;
    const QString percent = QString::number(std::lround(*controller.loupeTools().fitScale() * 100)) + "%";
    EXPECT_EQ(controller.preview()->windowTitle(),
              QStringLiteral("Preview for IMG_000.JPG (64 x 48 %1K) %2 (1 of 3)").arg(kilobytes).arg(percent));
    EXPECT_EQ(pane()->zoomLabel()->text(), "Fit (" + percent + ")");
    EXPECT_EQ(controller.loupeTools().exposureText(url(0)), "1/250 s    f/2.8    ISO 800    35 mm    Canon EOS R5");
    // Three filled and two hollow stars make up a rating of 3 out of 5. The angle brackets belong
    // to the field's markup and show that each run stands alone, with exactly that many stars.
    const QString badges = pane()->badgeField()->text();
    EXPECT_TRUE(badges.contains(">★★★<") && badges.contains(">☆☆<")) << qPrintable(badges);

    const QString info = controller.preview()->side()->info()->text();
    // Labels are padded to ten columns, and a line must match as a whole, so a change of padding
    // fails here.
    for (const char *line : {"Model     Canon EOS R5", "Frame #   0", "Focal     35 mm", "ISO       800", "Aperture  f/2.8",
                             "Shutter   1/250 s"})
        EXPECT_TRUE(info.split('\n').contains(line)) << line << "\n" << qPrintable(info);
    EXPECT_TRUE(info.startsWith("Date      ")) << qPrintable(info);

    // The template's CRLF comes out as a plain line break, and a field without a value says Not
    // available. Without any info the template isn't used and the file name stands alone.
    Defaults::standard().setValue("infoText", "{model}\r\n{lens}");
    EXPECT_EQ(controller.previewWiring().infoText(controller.library()->photos().at(0), controller.library()->infos().at(0)),
              "Canon EOS R5\nNot available");
    EXPECT_EQ(controller.previewWiring().infoText(controller.library()->photos().at(0), std::nullopt), "IMG_000.JPG");

    controller.previewWiring().stepInPreview(1);
    EXPECT_TRUE(pane()->badgeField()->text().contains("Rejected"));
    EXPECT_TRUE(controller.preview()->windowTitle().endsWith("(2 of 3)"));
}

// The info view chooser's last item opens the settings window on the page where views are made.
TEST_F(MainControllerPreview, MakeViewsInSettingsOpensThePreviewPage)
{
    showSheet({1});
    controller.previewWiring().showLoupe(0);
    QComboBox *views = controller.preview()->side()->infoView();
    const int last = views->count() - 1;
    ASSERT_EQ(views->itemText(last), QStringLiteral("Make Views in Settings\u2026"));
    views->setCurrentIndex(last);
    // Setting the index from code doesn't emit activated, which Qt keeps for a choice made by the
    // user, so the signal is sent by hand.
    emit views->activated(last);

    HostedWindow *settings = controller.panelWindows().panels.value(QStringLiteral("settings"));
    ASSERT_TRUE(settings) << "the settings window opens";
    EXPECT_TRUE(settings->isVisible());
    auto *view = qobject_cast<PreferencesView *>(settings->view());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->currentPage(), SettingsPage::preview);
}

// The toolbar's photo commands act on the shown photo like the menu's.
TEST_F(MainControllerPreview, TheToolbarsPhotoCommandsActOnTheShownPhoto)
{
    showSheet({1, 1});
    controller.previewWiring().showLoupe(1);
    PreviewToolbar *bar = controller.preview()->toolbar();

    // Copy opens the Copy/Move Photos sheet for the shown photo, as the menu's command does,
    // rather than putting files on the clipboard.
    QGuiApplication::clipboard()->clear();
    bar->copy()->click();
    CopyView *copySheet = nullptr;
    // The sheet is a window of its own, so it is looked for among the visible top-level widgets.
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->findChild<CopyView *>())
            copySheet = window->findChild<CopyView *>();
    ASSERT_TRUE(copySheet);
    ASSERT_EQ(copySheet->model().photos().size(), 1);
    EXPECT_EQ(copySheet->model().photos().first().url(), url(1));
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(clipboard && clipboard->hasUrls());
    copySheet->window()->close();

    bar->info()->click();
    ASSERT_TRUE(controller.metadataPanels().infoWindow());
    EXPECT_TRUE(controller.metadataPanels().infoWindow()->isVisible());
}

// A frame chosen in the stack panel becomes the shown member; folding places the panel again.
TEST_F(MainControllerPreview, TheStackPanelChoosesTheMemberAndFoldsIntoItsTab)
{
    showSheet({3});
    controller.previewWiring().showLoupe(0);
    StackPanel *panel = controller.preview()->pane()->stackPanel();
    ASSERT_TRUE(panel->onSelect);
    panel->onSelect(2);
    EXPECT_EQ(controller.place().member(), 2);
    EXPECT_EQ(shownFile(), url(2));

    controller.preview()->resize(900, 700);
    // Lays the pane out at a known window size first, so the size taken next is the unfolded
    // panel's real one.
    controller.preview()->pane()->layOut();
    const QSize unfolded = panel->size();
    panel->hideButton()->click();
    EXPECT_TRUE(panel->collapsed());
    EXPECT_NE(panel->size(), unfolded);
    EXPECT_EQ(panel->size(), panel->wanted());
    panel->unfold();
}
